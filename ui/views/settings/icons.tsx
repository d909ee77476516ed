// The settings page's line icons on a 24-unit square, stroked in the current text colour.
import { LineIcon } from '../icons/line-icons';

/** Two circling arrows. */
export const RefreshIcon = ({ size = 17 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M21 12a9 9 0 0 0-15.5-6.2L3 8" />
    <path d="M3 3v5h5" />
    <path d="M3 12a9 9 0 0 0 15.5 6.2L21 16" />
    <path d="M21 21v-5h-5" />
  </LineIcon>
);

export const ExternalLinkIcon = ({ size = 17 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M15 3h6v6" />
    <path d="M10 14 21 3" />
    <path d="M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6" />
  </LineIcon>
);
