// The settings page's line icons on a 24-unit square, stroked in the current text colour.
import type { ComponentChildren } from 'preact';

function Icon({ size, class: className, children }: { size: number; class?: string; children: ComponentChildren }) {
  return (
    <svg
      class={className}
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
      {children}
    </svg>
  );
}

/** Two circling arrows. */
export const RefreshIcon = ({ size = 17 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M21 12a9 9 0 0 0-15.5-6.2L3 8" />
    <path d="M3 3v5h5" />
    <path d="M3 12a9 9 0 0 0 15.5 6.2L21 16" />
    <path d="M21 21v-5h-5" />
  </Icon>
);

/** An open ring that the style sheet turns while the check runs. */
export const LoaderIcon = ({ size = 17 }: { size?: number }) => (
  <Icon size={size} class="spin">
    <path d="M21 12a9 9 0 1 1-6.2-8.56" />
  </Icon>
);

export const ExternalLinkIcon = ({ size = 17 }: { size?: number }) => (
  <Icon size={size}>
    <path d="M15 3h6v6" />
    <path d="M10 14 21 3" />
    <path d="M18 13v6a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V8a2 2 0 0 1 2-2h6" />
  </Icon>
);
