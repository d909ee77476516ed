// The optimizer page's own line icons.
import { LineIcon } from '../icons/line-icons';

export const ClipboardIcon = ({ size = 17 }: { size?: number }) => (
  <LineIcon size={size}>
    <rect x="8" y="2" width="8" height="4" rx="1" />
    <path d="M16 4h2a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2H6a2 2 0 0 1-2-2V6a2 2 0 0 1 2-2h2" />
  </LineIcon>
);
