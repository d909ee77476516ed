// Line icons of the detail pane, on a 24-unit square in the current text colour.
import { LineIcon } from '../icons/line-icons';

export const HeartIcon = ({ size = 18, filled = false }: { size?: number; filled?: boolean }) => (
  <LineIcon size={size} filled={filled}>
    <path d="M20.84 4.61a5.5 5.5 0 0 0-7.78 0L12 5.67l-1.06-1.06a5.5 5.5 0 0 0-7.78 7.78l1.06 1.06L12 21.23l7.78-7.78 1.06-1.06a5.5 5.5 0 0 0 0-7.78z" />
  </LineIcon>
);
