// The host-command channel in the WebKitGTK window, page side: window.glyphery.invoke(name, args).
// Injected into the interface's top frame only, before any page script; the host puts the run's
// token in place of the placeholder, and it stays in this closure. The message handler itself lives
// in the channel's own script world (gtk_channel_world.js), which no frame's page script can enter:
// a call goes there as a "glyphery:call" event with "<id> <message>", and its answer comes back as
// a "glyphery:reply" event with "<id> <reply JSON>" ({ok, value}).
// These leading comment lines are not embedded.
(() => {
  if (window.top !== window) return;
  const token = '__GLYPHERY_CHANNEL_TOKEN__';
  const waiting = new Map();
  let calls = 0;

  window.addEventListener('glyphery:reply', (event) => {
    const detail = event.detail;
    if (typeof detail !== 'string') return;
    const space = detail.indexOf(' ');
    const call = waiting.get(detail.slice(0, space));
    if (space < 1 || !call) return;
    waiting.delete(detail.slice(0, space));
    try {
      const reply = JSON.parse(detail.slice(space + 1));
      if (reply.ok) call.resolve(reply.value);
      else call.reject(reply.value);
    } catch (error) {
      call.reject(error);
    }
  });

  const invoke = (name, args = {}) => {
    let message;
    try {
      message = JSON.stringify({ token, name, args });
    } catch {
      return Promise.reject('malformed_message');
    }
    calls += 1;
    const id = String(calls);
    return new Promise((resolve, reject) => {
      waiting.set(id, { resolve, reject });
      const event = new CustomEvent('glyphery:call', { detail: id + ' ' + message, cancelable: true });
      // The channel's world takes the call by cancelling the event; nobody took it, nobody answers.
      if (window.dispatchEvent(event)) {
        waiting.delete(id);
        reject('channel_unavailable');
      }
    });
  };

  Object.defineProperty(window, 'glyphery', {
    value: Object.freeze({ invoke }),
    writable: false,
    configurable: false,
    enumerable: false,
  });
})();
