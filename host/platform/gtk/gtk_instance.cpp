/*
 * Carries one request line and one answer line over a Unix socket, between a starting copy of the
 * program and the one already running. The sender connects, writes the encoded command and blocks
 * until a line comes back or the wait ends. The listener works from the main loop: each connection
 * gets a heap record that lives through an asynchronous read, then the handler's result is written
 * back and the record freed. Both sides share the connecting step, which the listener also uses to
 * find out whether a live copy holds the path before it replaces the socket file.
 */
#include "platform/gtk/gtk_instance.h"

#include <gio/gio.h>
#include <gio/gunixsocketaddress.h>
#include <glib/gstdio.h>

#include <string_view>
#include <utility>

namespace glyphery::platform {

namespace {

// Set on the client, so it bounds each blocking socket operation of the sender, not the exchange
// as a whole.
constexpr guint kAnswerWaitSeconds = 5;

// The caller owns the returned connection; null covers both a missing file and a file nobody
// listens on.
GSocketConnection* connect_to(const std::string& path) {
  if (!g_file_test(path.c_str(), G_FILE_TEST_EXISTS)) return nullptr;
  GSocketClient* client = g_socket_client_new();
  g_socket_client_set_timeout(client, kAnswerWaitSeconds);
  GSocketAddress* address = g_unix_socket_address_new(path.c_str());
  GSocketConnection* connection = g_socket_client_connect(client, G_SOCKET_CONNECTABLE(address), nullptr, nullptr);
  g_object_unref(address);
  g_object_unref(client);
  return connection;
}

// One request: the connection and its reader, alive until the answer is written.
struct Incoming {
  GSocketConnection* connection;
  GDataInputStream* reader;
  // Borrowed: points at the listener's own handler and is not freed with this record.
  std::function<bool(InstanceCommand)>* handle;
};

// Ends the request: `incoming` is deleted here, so callers must not touch it afterwards.
void answer(Incoming* incoming, std::string_view answer) {
  const std::string line = std::string(answer) + "\n";
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(incoming->connection));
  g_output_stream_write_all(out, line.data(), line.size(), nullptr, nullptr, nullptr);
  g_io_stream_close(G_IO_STREAM(incoming->connection), nullptr, nullptr);
  g_object_unref(incoming->reader);
  g_object_unref(incoming->connection);
  delete incoming;
}

void on_request_line(GObject* source, GAsyncResult* result, gpointer data) {
  auto* incoming = static_cast<Incoming*>(data);
  char* line = g_data_input_stream_read_line_finish(G_DATA_INPUT_STREAM(source), result, nullptr, nullptr);
  // The line is null when the peer closed without sending or the read failed; that ends as
  // declined, without calling the handler.
  const auto command = line ? decode_instance_command(line) : std::nullopt;
  g_free(line);
  const bool taken = command && (*incoming->handle)(*command);
  answer(incoming, taken ? kInstanceAccepted : kInstanceDeclined);
}

gboolean on_incoming(GSocketService*, GSocketConnection* connection, GObject*, gpointer data) {
  // The signal only lends the connection, so a reference of our own keeps it open until the answer
  // is written.
  auto* incoming = new Incoming{G_SOCKET_CONNECTION(g_object_ref(connection)),
                                g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection))),
                                static_cast<std::function<bool(InstanceCommand)>*>(data)};
  g_data_input_stream_read_line_async(incoming->reader, G_PRIORITY_DEFAULT, nullptr, on_request_line, incoming);
  return TRUE;
}

}  // namespace

InstanceAnswer send_to_running_copy(const std::string& socket_path, InstanceCommand command) {
  GSocketConnection* connection = connect_to(socket_path);
  if (!connection) return InstanceAnswer::nobody;
  const std::string request = encode_instance_command(command);
  GOutputStream* out = g_io_stream_get_output_stream(G_IO_STREAM(connection));
  InstanceAnswer outcome = InstanceAnswer::nobody;
  if (g_output_stream_write_all(out, request.data(), request.size(), nullptr, nullptr, nullptr)) {
    GDataInputStream* reader = g_data_input_stream_new(g_io_stream_get_input_stream(G_IO_STREAM(connection)));
    char* line = g_data_input_stream_read_line(reader, nullptr, nullptr, nullptr);
    // The reader strips the newline, so the bare word is compared; any other line counts as
    // declined, and no line leaves `nobody`.
    if (line) outcome = line == kInstanceAccepted ? InstanceAnswer::accepted : InstanceAnswer::declined;
    g_free(line);
    g_object_unref(reader);
  }
  g_io_stream_close(G_IO_STREAM(connection), nullptr, nullptr);
  g_object_unref(connection);
  return outcome;
}

InstanceListener::InstanceListener(std::string socket_path, std::function<bool(InstanceCommand)> handle)
    : path_(std::move(socket_path)), handle_(std::move(handle)) {
  listen();
}

InstanceListener::~InstanceListener() {
  // Without a service the file may belong to another copy, so it must not be unlinked.
  if (!service_) return;
  g_socket_service_stop(service_);
  g_socket_listener_close(G_SOCKET_LISTENER(service_));
  g_signal_handlers_disconnect_by_data(service_, &handle_);
  g_object_unref(service_);
  g_unlink(path_.c_str());
}

bool InstanceListener::listen() {
  if (service_ || path_.empty()) return service_ != nullptr;
  // Connecting is the whole test: no request is sent, so the other copy reads an end of stream and
  // its handler is not run.
  if (GSocketConnection* live = connect_to(path_)) {
    // Another copy answers there: it keeps the socket.
    g_io_stream_close(G_IO_STREAM(live), nullptr, nullptr);
    g_object_unref(live);
    return false;
  }
  // Binding fails while a file exists at the path, so this has to come before adding the address.
  g_unlink(path_.c_str());  // left by a copy that ended without removing it
  GSocketService* service = g_socket_service_new();
  GSocketAddress* address = g_unix_socket_address_new(path_.c_str());
  const gboolean added = g_socket_listener_add_address(G_SOCKET_LISTENER(service), address, G_SOCKET_TYPE_STREAM,
                                                       G_SOCKET_PROTOCOL_DEFAULT, nullptr, nullptr, nullptr);
  g_object_unref(address);
  if (!added) {
    g_object_unref(service);
    return false;
  }
  g_chmod(path_.c_str(), 0600);
  // The service keeps a pointer into this object; the destructor disconnects by the same address.
  g_signal_connect(service, "incoming", G_CALLBACK(on_incoming), &handle_);
  g_socket_service_start(service);
  // Set only once everything succeeded, so a failed attempt can be repeated by calling again.
  service_ = service;
  return true;
}

}  // namespace glyphery::platform
