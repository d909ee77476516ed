// Line icons on a 24-unit square, stroked in the current text colour.
import type { ComponentChildren } from 'preact';

interface LineIconProps {
  size: number;
  /** Fills the shape in the text colour as well (a chosen heart, say). */
  filled?: boolean;
  class?: string;
  children: ComponentChildren;
}

export function LineIcon({ size, filled = false, class: className, children }: LineIconProps) {
  return (
    <svg
      class={className}
      width={size}
      height={size}
      viewBox="0 0 24 24"
      fill={filled ? 'currentColor' : 'none'}
      stroke="currentColor"
      stroke-width="2"
      stroke-linecap="round"
      stroke-linejoin="round"
      aria-hidden="true"
      focusable="false"
    >
      {children}
    </svg>
  );
}

export const SearchIcon = ({ size = 18 }: { size?: number }) => (
  <LineIcon size={size}>
    <circle cx="11" cy="11" r="7" />
    <path d="m20 20-3.5-3.5" />
  </LineIcon>
);

export const CrossIcon = ({ size = 15 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M18 6 6 18" />
    <path d="m6 6 12 12" />
  </LineIcon>
);

export const GearIcon = ({ size = 20 }: { size?: number }) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="3" />
    <path d="M19.4 15a1.65 1.65 0 0 0 .33 1.82l.06.06a2 2 0 1 1-2.83 2.83l-.06-.06a1.65 1.65 0 0 0-1.82-.33 1.65 1.65 0 0 0-1 1.51V21a2 2 0 1 1-4 0v-.09A1.65 1.65 0 0 0 9 19.4a1.65 1.65 0 0 0-1.82.33l-.06.06a2 2 0 1 1-2.83-2.83l.06-.06A1.65 1.65 0 0 0 4.68 15a1.65 1.65 0 0 0-1.51-1H3a2 2 0 1 1 0-4h.09A1.65 1.65 0 0 0 4.6 9a1.65 1.65 0 0 0-.33-1.82l-.06-.06a2 2 0 1 1 2.83-2.83l.06.06A1.65 1.65 0 0 0 9 4.68a1.65 1.65 0 0 0 1-1.51V3a2 2 0 1 1 4 0v.09a1.65 1.65 0 0 0 1 1.51 1.65 1.65 0 0 0 1.82-.33l.06-.06a2 2 0 1 1 2.83 2.83l-.06.06A1.65 1.65 0 0 0 19.4 9a1.65 1.65 0 0 0 1.51 1H21a2 2 0 1 1 0 4h-.09a1.65 1.65 0 0 0-1.51 1z" />
  </LineIcon>
);

export const InfoCircleIcon = ({ size = 28 }: { size?: number }) => (
  <LineIcon size={size}>
    <circle cx="12" cy="12" r="10" />
    <path d="M12 16v-4" />
    <path d="M12 8h.01" />
  </LineIcon>
);

export const ArrowLeftIcon = ({ size = 18 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M19 12H5" />
    <path d="m12 19-7-7 7-7" />
  </LineIcon>
);

/** Two overlapping sheets. */
export const CopyIcon = ({ size = 18 }: { size?: number }) => (
  <LineIcon size={size}>
    <rect x="9" y="9" width="13" height="13" rx="2" />
    <path d="M5 15H4a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h9a2 2 0 0 1 2 2v1" />
  </LineIcon>
);

/** An open ring that the style sheet turns through its `spin` class. */
export const LoaderIcon = ({ size = 17 }: { size?: number }) => (
  <LineIcon size={size} class="spin">
    <path d="M21 12a9 9 0 1 1-6.22-8.56" />
  </LineIcon>
);
