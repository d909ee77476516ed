// The host-command channel in the WebView2 window: window.glyphery.invoke(name, args) over
// chrome.webview. One function expression; the host appends the call with the page's window, the
// run's token and the interface origin, and injects it before any script of a document runs.
// Calls carry ids; the host answers each with {id, reply: {ok, value}} through a "message" event.
(function installGlypheryChannel(window, token, origin) {
  // Injected into every document and frame: only the interface's top document gets the channel,
  // so the token never reaches a script of another origin or frame.
  if (window.top !== window || window.location.origin !== origin) return;
  const webview = window.chrome && window.chrome.webview;
  if (!webview || typeof webview.postMessage !== 'function') return;

  // Ids begin with a tag of this document: an answer meant for a document that has since been
  // reloaded settles nothing in the new one.
  const documentTag = Math.random().toString(36).slice(2, 10) + Date.now().toString(36);
  const waiting = new Map();
  let calls = 0;

  webview.addEventListener('message', (event) => {
    const data = event.data;
    if (!data || typeof data !== 'object' || typeof data.id !== 'string') return;
    const call = waiting.get(data.id);
    if (!call) return;
    waiting.delete(data.id);
    const reply = data.reply;
    if (reply && typeof reply === 'object' && reply.ok === true) {
      call.resolve(reply.value === undefined ? null : reply.value);
    } else if (reply && typeof reply === 'object' && 'value' in reply) {
      call.reject(reply.value);
    } else {
      call.reject('malformed_reply');
    }
  });

  const invoke = (name, args = {}) => {
    calls += 1;
    const id = documentTag + ':' + calls;
    let message;
    try {
      message = JSON.stringify({ id, token, name, args });
    } catch {
      return Promise.reject('malformed_message');
    }
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      try {
        webview.postMessage(message);
      } catch {
        waiting.delete(id);
        reject('channel_unavailable');
      }
    });
  };

  Object.defineProperty(window, 'glyphery', {
    value: Object.freeze({ invoke }), writable: false, configurable: false, enumerable: false,
  });
})
