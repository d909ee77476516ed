// The host-command channel in the WebKitGTK window, the channel's own script world: the only place
// where the message handler "glyphery" exists. WebKit runs this script in the interface's top frame
// only, so a frame inside the interface, whatever its origin, has no handler to post to. Takes each
// "glyphery:call" event of the page script (gtk_channel.js), posts its message and answers with a
// "glyphery:reply" event; a post WebKit refuses is answered as a failed call.
// These leading comment lines are not embedded.
(() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.glyphery;
  if (!handler || window.top !== window) return;
  const answer = (id, raw) => window.dispatchEvent(new CustomEvent('glyphery:reply', { detail: id + ' ' + raw }));

  window.addEventListener('glyphery:call', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const space = detail.indexOf(' ');
    if (space < 1) return;
    event.preventDefault();
    const id = detail.slice(0, space);
    const failed = (error) => answer(id, JSON.stringify({ ok: false, value: String(error) }));
    try {
      handler.postMessage(detail.slice(space + 1)).then((raw) => answer(id, String(raw)), failed);
    } catch (error) {
      failed(error);
    }
  });
})();
