// Remote addresses are fixed at build time from config/endpoints.json (or the file
// named by GLYPHERY_ENDPOINTS); vite.config.ts injects them as __GLYPHERY_ENDPOINTS__.
// A run driven by automation may replace some of them: the host then defines
// window.__glypheryEndpoints before any page script (GLYPHERY_TEST_ENDPOINTS, honoured only
// with GLYPHERY_AUTOMATION=1), so the real-app tests reach servers on ports of their choosing.
export interface Endpoints {
  updateServiceBaseUrl: string;
  optimizerWebhookUrl: string;
  previewHost: string;
  animatedEmojiHost: string;
  gifImageHost: string;
}

declare const __GLYPHERY_ENDPOINTS__: Endpoints;

const replaced = (globalThis as { __glypheryEndpoints?: Partial<Endpoints> }).__glypheryEndpoints;

export const endpoints: Endpoints = { ...__GLYPHERY_ENDPOINTS__, ...replaced };
