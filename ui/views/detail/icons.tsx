// Line icons of the detail pane and its media, on a 24-unit square in the current text colour.
import { LineIcon } from '../icons/line-icons';

export const HeartIcon = ({ size = 18, filled = false }: { size?: number; filled?: boolean }) => (
  <LineIcon size={size} filled={filled}>
    <path d="M20.84 4.61a5.5 5.5 0 0 0-7.78 0L12 5.67l-1.06-1.06a5.5 5.5 0 0 0-7.78 7.78l1.06 1.06L12 21.23l7.78-7.78 1.06-1.06a5.5 5.5 0 0 0 0-7.78z" />
  </LineIcon>
);

/** An arrow into a tray. */
export const DownloadIcon = ({ size = 15 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <path d="m7 10 5 5 5-5" />
    <path d="M12 15V3" />
  </LineIcon>
);
