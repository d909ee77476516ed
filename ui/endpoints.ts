// Remote addresses are fixed at build time from config/endpoints.json (or the file
// named by GLYPHERY_ENDPOINTS); vite.config.ts injects them as __GLYPHERY_ENDPOINTS__.
export interface Endpoints {
  updateServiceBaseUrl: string;
  optimizerWebhookUrl: string;
  previewHost: string;
  animatedEmojiHost: string;
  gifImageHost: string;
}

declare const __GLYPHERY_ENDPOINTS__: Endpoints;

export const endpoints: Endpoints = __GLYPHERY_ENDPOINTS__;
