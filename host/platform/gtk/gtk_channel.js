// The host-command channel in the WebKitGTK window: window.glyphery.invoke(name, args) over the
// script message handler "glyphery", whose postMessage answers each call with a promise of the
// reply's JSON text ({ok, value}). Injected into the interface's top frame only, before any page
// script; the host puts the run's token in place of the placeholder, and it stays in this closure.
// These leading comment lines are not embedded.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.glyphery;
  if (!handler) return;
  const token = '__GLYPHERY_CHANNEL_TOKEN__';
  const invoke = (name, args = {}) => {
    let message;
    try {
      message = JSON.stringify({ token, name, args });
    } catch {
      return Promise.reject('malformed_message');
    }
    return handler.postMessage(message).then((raw) => {
      const reply = JSON.parse(raw);
      if (reply.ok) return reply.value;
      throw reply.value;
    });
  };
  Object.defineProperty(window, 'glyphery', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
