/*
 * Implements the server declared in the header, one request per connection. The socket service
 * hands each accepted socket to on_incoming, which stores a new Connection in connections_, keyed
 * by its own address, and starts it. The Connection reads asynchronously until the blank line that
 * ends the request head, parses it with libsoup's header parser, logs it and asks the server's
 * handler for a Response. It then writes the head and each body piece in turn through write and
 * on_written. Every path ends in finish(), which closes the socket and erases the map entry,
 * destroying the Connection.
 */
#include "tools/sample_service/http_server.h"

#include <libsoup/soup.h>

#include <array>
#include <stdexcept>
#include <string_view>
#include <utility>

namespace sample_service {
namespace {

// The limit is checked only after a read is appended, so the head can grow past it by up to one
// read buffer before the 431 answer.
constexpr std::size_t kMaxRequestHeadSize = 64 * 1024;

struct SoupHeadersUnref {
    void operator()(SoupMessageHeaders* headers) const { soup_message_headers_unref(headers); }
};

// Header values are inserted as given; Content-Length appears only when the length is known,
// otherwise closing the connection ends the body.
std::string status_line_and_headers(const Response& response) {
    std::string head =
        "HTTP/1.1 " + std::to_string(response.status) + " " + response.reason + "\r\n";
    if (!response.content_type.empty()) head += "Content-Type: " + response.content_type + "\r\n";
    if (response.content_length) {
        head += "Content-Length: " + std::to_string(*response.content_length) + "\r\n";
    }
    for (const auto& [name, value] : response.extra_headers) head += name + ": " + value + "\r\n";
    // Every load must reach the service (and its log), also for a page seen before.
    return head + "Cache-Control: no-store\r\nConnection: close\r\n\r\n";
}

// The request target of a request line that libsoup would not parse, for the log.
std::string_view raw_target(std::string_view head) {
    // The line runs up to the first CR or LF, or is the whole head when there is none.
    const std::string_view line = head.substr(0, head.find_first_of("\r\n"));
    const std::size_t first_space = line.find(' ');
    const std::size_t last_space = line.rfind(' ');
    // Takes the text between the first and the last space: "GET /a b HTTP/1.1" gives "/a b". With
    // fewer than two spaces the whole line is logged.
    if (first_space == std::string_view::npos || last_space <= first_space) return line;
    return line.substr(first_space + 1, last_space - first_space - 1);
}

}  // namespace

Response Response::with_body(std::string body) {
    Response response;
    response.content_length = body.size();
    // A one-shot source: the first call yields the whole body and every later call yields nothing.
    response.next_body_piece = [body = std::move(body), sent = false]() mutable {
        if (sent) return std::optional<std::string>{};
        sent = true;
        return std::optional<std::string>{std::move(body)};
    };
    return response;
}

Response Response::status_only(int status, std::string reason) {
    // The body is built first so that content_length matches the reason plus its newline.
    Response response = with_body(reason + "\n");
    response.status = status;
    response.reason = std::move(reason);
    response.content_type = "text/plain";
    return response;
}

// One accepted connection: reads the request head, answers once, then closes.
// It owns itself through the server's table and leaves it in finish().
class Connection {
  public:
    Connection(HttpServer& server, GSocketConnection* socket)
        : server_(server), socket_(G_SOCKET_CONNECTION(g_object_ref(socket))) {}
    ~Connection() {
        // A pending delay timer holds this pointer, so it is removed before the object goes away.
        if (delay_source_ != 0) g_source_remove(delay_source_);
    }
    Connection(const Connection&) = delete;
    Connection& operator=(const Connection&) = delete;

    void start() { read_more(on_head_read); }

  private:
    GInputStream* input() { return g_io_stream_get_input_stream(G_IO_STREAM(socket_.get())); }
    GOutputStream* output() { return g_io_stream_get_output_stream(G_IO_STREAM(socket_.get())); }

    // Passes this as user data, so the object must outlive the read; finish() is the only path
    // that destroys it.
    void read_more(GAsyncReadyCallback callback) {
        g_input_stream_read_async(input(), read_buffer_.data(), read_buffer_.size(),
                                  G_PRIORITY_DEFAULT, nullptr, callback, this);
    }

    static void on_head_read(GObject* stream, GAsyncResult* result, gpointer self) {
        static_cast<Connection*>(self)->take_head_bytes(
            g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr));
    }

    void take_head_bytes(gssize count) {
        // Zero is end of stream and a negative count is an error; either way there is no request
        // to answer.
        if (count <= 0) return finish();  // the client left before its request was complete
        head_.append(read_buffer_.data(), static_cast<std::size_t>(count));
        const std::size_t head_end = head_.find("\r\n\r\n");
        // The head length keeps the last header's CRLF but not the blank line: for "GET /
        // HTTP/1.1\r\n\r\n" the find gives 14 and the length is 16. Any bytes after the blank line
        // are ignored.
        if (head_end != std::string::npos) return handle_request(head_end + 2);
        if (head_.size() > kMaxRequestHeadSize) {
            return answer(Response::status_only(431, "Request Header Fields Too Large"));
        }
        read_more(on_head_read);
    }

    void handle_request(std::size_t head_length) {
        std::unique_ptr<SoupMessageHeaders, SoupHeadersUnref> headers(
            soup_message_headers_new(SOUP_MESSAGE_HEADERS_REQUEST));
        char* method = nullptr;
        char* target = nullptr;
        // On success, method and target come back as newly allocated strings, which the GCharPtrs
        // below take over.
        const guint status = soup_headers_parse_request(head_.data(), static_cast<int>(head_length),
                                                        headers.get(), &method, &target, nullptr);
        const GCharPtr owned_method(method);
        const GCharPtr owned_target(target);
        if (status != SOUP_STATUS_OK) {
            // Without a parsed method or Host, the log gets "-" and an empty host beside the
            // target cut from the raw line.
            server_.log().record("-", raw_target(head_), "");
            return answer(Response::status_only(400, "Bad Request"));
        }
        const char* host = soup_message_headers_get_one(headers.get(), "Host");
        const char* range = soup_message_headers_get_one(headers.get(), "Range");
        // Missing headers become empty strings, as Request documents.
        const Request request{method, target, host ? host : "", range ? range : ""};
        server_.log().record(request.method, request.target, request.host);
        // The handler runs synchronously on the main loop, so a slow handler stalls every
        // connection.
        answer(server_.respond(request));
    }

    void answer(Response response) {
        response_ = std::move(response);
        switch (response_.timing) {
            case Response::Timing::immediately:
                return send_head();
            case Response::Timing::after_delay:
                // The delay is in milliseconds; the source id is kept so that the destructor can
                // cancel the timer.
                delay_source_ =
                    g_timeout_add(static_cast<guint>(response_.delay.count()), on_delay_over, this);
                return;
            case Response::Timing::never:
                return wait_for_client_to_leave();
        }
    }

    static gboolean on_delay_over(gpointer self) {
        auto* connection = static_cast<Connection*>(self);
        // Cleared because returning G_SOURCE_REMOVE removes the source, and the destructor must
        // not remove it a second time.
        connection->delay_source_ = 0;
        connection->send_head();
        return G_SOURCE_REMOVE;
    }

    // Keeps the connection open without answering; reading only notices when the
    // client gives up, so that the connection is then released.
    void wait_for_client_to_leave() { read_more(on_read_while_waiting); }

    // Any data received is discarded; only end of stream or an error ends the wait.
    static void on_read_while_waiting(GObject* stream, GAsyncResult* result, gpointer self) {
        auto* connection = static_cast<Connection*>(self);
        if (g_input_stream_read_finish(G_INPUT_STREAM(stream), result, nullptr) <= 0) {
            return connection->finish();
        }
        connection->wait_for_client_to_leave();
    }

    void send_head() { write(status_line_and_headers(response_)); }

    void write(std::string bytes) {
        // The bytes live in pending_ until on_written runs, since the asynchronous write reads
        // from that buffer; only then is the next piece written over it.
        pending_ = std::move(bytes);
        g_output_stream_write_all_async(output(), pending_.data(), pending_.size(),
                                        G_PRIORITY_DEFAULT, nullptr, on_written, this);
    }

    static void on_written(GObject* stream, GAsyncResult* result, gpointer self) {
        auto* connection = static_cast<Connection*>(self);
        const bool written =
            g_output_stream_write_all_finish(G_OUTPUT_STREAM(stream), result, nullptr, nullptr);
        if (!written) return connection->finish();  // the client went away
        connection->send_next_body_piece();
    }

    // With no body source the answer ends after the head. Empty pieces are skipped so that every
    // write has bytes to send.
    void send_next_body_piece() {
        std::optional<std::string> piece =
            response_.next_body_piece ? response_.next_body_piece() : std::nullopt;
        while (piece && piece->empty()) piece = response_.next_body_piece();
        if (!piece) return finish();
        write(std::move(*piece));
    }

    // Closes the connection and destroys this object; the caller must return at once.
    void finish() {
        // Closing is synchronous and its errors are ignored.
        g_io_stream_close(G_IO_STREAM(socket_.get()), nullptr, nullptr);
        // Erasing the entry destroys the unique_ptr that owns this object.
        server_.forget(this);
    }

    HttpServer& server_;
    GObjectPtr<GSocketConnection> socket_;
    std::array<char, 4096> read_buffer_{};
    std::string head_;
    Response response_;
    std::string pending_;
    guint delay_source_ = 0;
};

HttpServer::HttpServer(RequestHandler handler, RequestLog& log)
    : handler_(std::move(handler)), log_(log), service_(g_socket_service_new()) {
    // The server itself is the user data that on_incoming receives.
    g_signal_connect(service_.get(), "incoming", G_CALLBACK(on_incoming), this);
}

HttpServer::~HttpServer() {
    // Stopping and disconnecting keep the service from calling on_incoming on a destroyed server.
    g_socket_service_stop(service_.get());
    g_signal_handlers_disconnect_by_data(service_.get(), this);
}

std::uint16_t HttpServer::listen(const std::string& address, std::uint16_t port) {
    // Yields null for text that is not a numeric IP address, such as a host name.
    GObjectPtr<GInetAddress> inet_address(g_inet_address_new_from_string(address.c_str()));
    if (!inet_address) throw std::runtime_error("not an IP address: " + address);
    GObjectPtr<GSocketAddress> wanted(g_inet_socket_address_new(inet_address.get(), port));
    // Receives the address actually bound, where a requested port of 0 has become the chosen port.
    GSocketAddress* effective = nullptr;
    GError* error = nullptr;
    if (!g_socket_listener_add_address(G_SOCKET_LISTENER(service_.get()), wanted.get(),
                                       G_SOCKET_TYPE_STREAM, G_SOCKET_PROTOCOL_TCP, nullptr,
                                       &effective, &error)) {
        std::string message =
            "cannot listen on " + address + ":" + std::to_string(port) + ": " + error->message;
        g_error_free(error);
        throw std::runtime_error(message);
    }
    GObjectPtr<GSocketAddress> bound(effective);
    g_socket_service_start(service_.get());
    // Reading the port from the bound address rather than from the argument is what makes port 0
    // useful.
    return g_inet_socket_address_get_port(G_INET_SOCKET_ADDRESS(bound.get()));
}

void HttpServer::forget(Connection* connection) {
    // Destroys the Connection, which is still running inside its own finish().
    connections_.erase(connection);
}

gboolean HttpServer::on_incoming(GSocketService*, GSocketConnection* socket, GObject*,
                                 gpointer self) {
    auto& server = *static_cast<HttpServer*>(self);
    auto connection = std::make_unique<Connection>(server, socket);
    Connection* started = connection.get();
    // The map owns the connection, and its raw address is the key that forget(this) looks up.
    server.connections_.emplace(started, std::move(connection));
    started->start();
    // TRUE marks the connection as handled, so no other handler of the signal runs.
    return TRUE;
}

}  // namespace sample_service
