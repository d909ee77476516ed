// The optimizer page's own line icons.
import { LineIcon } from '../views/icons';

export const ClipboardIcon = ({ size = 17 }: { size?: number }) => (
  <LineIcon size={size}>
    <rect x="8" y="2" width="8" height="4" rx="1" />
    <path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2" />
  </LineIcon>
);

/** Two overlapping sheets. */
export const CopyIcon = ({ size = 15 }: { size?: number }) => (
  <LineIcon size={size}>
    <rect x="9" y="9" width="13" height="13" rx="2" />
    <path d="M5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1" />
  </LineIcon>
);

/** An open ring that the style sheet turns through its `spin` class. */
export const LoaderIcon = ({ size = 17 }: { size?: number }) => (
  <svg
    class="spin"
    width={size}
    height={size}
    viewBox="0 0 24 24"
    fill="none"
    stroke="currentColor"
    stroke-width="2"
    stroke-linecap="round"
    stroke-linejoin="round"
    aria-hidden="true"
    focusable="false"
  >
    <path d="M21 12a9 9 0 1 1-6.22-8.56" />
  </svg>
);
