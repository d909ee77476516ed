// Line icons of the media sections, on a 24-unit square in the current text colour.
import { LineIcon } from '../../icons/line-icons';

/** An arrow into a tray. */
export const DownloadIcon = ({ size = 15 }: { size?: number }) => (
  <LineIcon size={size}>
    <path d="M21 15v4a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2v-4" />
    <path d="m7 10 5 5 5-5" />
    <path d="M12 15V3" />
  </LineIcon>
);
