// fakerouter.cpp -- home routers for the port-mapping tests, on 127.0.0.1: a UPnP IGD over HTTP and a NAT-PMP gateway over UDP, each answering as the test tells it.
#include "fakerouter.h"

#include <arpa/inet.h>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <netinet/in.h>
#include <poll.h>
#include <regex>
#include <sys/socket.h>
#include <unistd.h>

// A background thread polls a loopback socket, turns what arrives into a FakeRequest, looks up how
// that action is to be answered, updates the mapping table unless it refuses, records the request
// and then replies. The test thread steers and inspects this through methods that take the same
// mutex, and can sleep on a condition variable until a request is recorded. Recording follows the
// table change, so a test woken by WaitFor already finds the mapping made or removed. The thread
// starts last in a constructor, once the socket is bound, and is joined before the socket closes.
enum { PollMs = 20, ReadLimitMs = 2000, NatPmpPort = 5351, BindWaitMs = 30000 };

// ---------------------------------------------------------------- both routers

FakeRouter::~FakeRouter() { Stop(); }

void FakeRouter::Answer(const std::string &action, FakeAnswer how)
{
    std::lock_guard<std::mutex> hold(lock);
    answers[action] = how;
}

FakeAnswer FakeRouter::AnswerFor(const std::string &action)
{
    std::lock_guard<std::mutex> hold(lock);
    auto found = answers.find(action);
    // An action nobody has set is answered normally; find, unlike operator[], adds no entry for
    // it.
    return found == answers.end() ? AnswerNormally : found->second;
}

std::vector<FakeRequest> FakeRouter::Requests()
{
    std::lock_guard<std::mutex> hold(lock);
    // Returned by value, so the test can walk its copy while the server thread goes on appending.
    return requests;
}

std::map<std::string, FakeRequest> FakeRouter::Mappings()
{
    std::lock_guard<std::mutex> hold(lock);
    return mappings;
}

void FakeRouter::Took(const FakeRequest &request)
{
    std::lock_guard<std::mutex> hold(lock);
    requests.push_back(request);
    arrived.notify_all();
}

// Counts from the start of the log, not from the call: to wait for a second AddPortMapping, pass
// 2. The condition is tested before sleeping, so requests that came earlier return true at once.
bool FakeRouter::WaitFor(const std::string &action, size_t count, int limitMs)
{
    std::unique_lock<std::mutex> hold(lock);
    return arrived.wait_for(hold, std::chrono::milliseconds(limitMs), [&] {
        size_t seen = 0;
        for (const FakeRequest &r : requests) seen += r.action == action;
        return seen >= count;
    });
}

// Called from the derived constructors, not the base one: Serve is virtual and uses the derived
// class's socket, which must exist before the thread runs.
void FakeRouter::Start() { server = std::thread([this] { Serve(); }); }

// An idle server sees the flag within about PollMs. The derived destructors must call this
// themselves, while the members Serve uses still exist.
void FakeRouter::Stop()
{
    stopping = true;
    // False if the thread never started or was already joined, so the base destructor's second
    // call does nothing.
    if (server.joinable()) server.join();
}

// ---------------------------------------------------------------- UPnP IGD

static const char description[] =
    "<?xml version=\"1.0\"?>\r\n"
    "<root xmlns=\"urn:schemas-upnp-org:device-1-0\">"
    "<specVersion><major>1</major><minor>0</minor></specVersion>"
    "<device><deviceType>urn:schemas-upnp-org:device:InternetGatewayDevice:1</deviceType>"
    "<friendlyName>Test router</friendlyName>"
    "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANDevice:1</deviceType>"
    "<serviceList><service>"
    "<serviceType>urn:schemas-upnp-org:service:WANCommonInterfaceConfig:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:WANCommonIFC1</serviceId>"
    "<controlURL>/ctl/CmnIfCfg</controlURL><eventSubURL>/evt/CmnIfCfg</eventSubURL>"
    "<SCPDURL>/WANCfg.xml</SCPDURL></service></serviceList>"
    "<deviceList><device><deviceType>urn:schemas-upnp-org:device:WANConnectionDevice:1</deviceType>"
    "<serviceList><service>"
    "<serviceType>urn:schemas-upnp-org:service:WANIPConnection:1</serviceType>"
    "<serviceId>urn:upnp-org:serviceId:WANIPConn1</serviceId>"
    "<controlURL>/ctl/IPConn</controlURL><eventSubURL>/evt/IPConn</eventSubURL>"
    "<SCPDURL>/WANIPCn.xml</SCPDURL></service></serviceList>"
    "</device></deviceList></device></deviceList></device></root>\r\n";

static const char garbage[] = "\x7f\x01<<?? not an answer %%\x02\xff>>";

static std::string Http(const char *status, const std::string &body)
{
    return std::string("HTTP/1.1 ") + status +
           "\r\nContent-Type: text/xml; charset=\"utf-8\"\r\nConnection: close\r\nContent-Length: " +
           std::to_string(body.size()) + "\r\n\r\n" + body;
}

static std::string Envelope(const std::string &inner)
{
    return "<?xml version=\"1.0\"?>\r\n<s:Envelope xmlns:s=\"http://schemas.xmlsoap.org/soap/envelope/\" "
           "s:encodingStyle=\"http://schemas.xmlsoap.org/soap/encoding/\"><s:Body>" +
           inner + "</s:Body></s:Envelope>\r\n";
}

// UPnP carries an action's error as HTTP 500 with the number inside the SOAP fault; the HTTP
// status alone does not tell one refusal from another.
static std::string Fault(int code)
{
    return Http("500 Internal Server Error",
                Envelope("<s:Fault><faultcode>s:Client</faultcode><faultstring>UPnPError</faultstring>"
                         "<detail><UPnPError xmlns=\"urn:schemas-upnp-org:control-1-0\"><errorCode>" +
                         std::to_string(code) +
                         "</errorCode><errorDescription>refused</errorDescription></UPnPError>"
                         "</detail></s:Fault>"));
}

// The element is the action's name plus Response, as in GetExternalIPAddressResponse; values holds
// ready-made child elements, or nothing for an action that returns none.
static std::string Reply(const std::string &action, const std::string &values)
{
    return Http("200 OK", Envelope("<u:" + action + "Response xmlns:u=\"urn:schemas-upnp-org:service:"
                                   "WANIPConnection:1\">" + values + "</u:" + action + "Response>"));
}

// Reads one request: its head, and a body of Content-Length bytes.
static bool ReadRequest(int fd, std::string *head, std::string *body)
{
    std::string data;
    size_t headEnd = std::string::npos, want = 0;
    auto start = std::chrono::steady_clock::now();
    // The limit covers the whole request, not each read. One thread serves all connections, so a
    // client that connects and stays silent would otherwise block the rest.
    while (std::chrono::steady_clock::now() - start < std::chrono::milliseconds(ReadLimitMs)) {
        // The 4 is the blank line's CR LF CR LF: a head of 200 bytes with a Content-Length of 50
        // is complete at 254 bytes.
        if (headEnd != std::string::npos && data.size() >= headEnd + 4 + want) break;
        pollfd p = {fd, POLLIN, 0};
        if (poll(&p, 1, PollMs) <= 0) continue;
        char buffer[4096];
        ssize_t got = recv(fd, buffer, sizeof buffer, 0);
        if (got <= 0) return false;
        data.append(buffer, (size_t)got);
        // Searched in everything received so far, so a separator split between two reads is still
        // found.
        headEnd = data.find("\r\n\r\n");
        std::smatch length;
        std::string headText = data.substr(0, headEnd);
        // Parsed afresh after each read, because a cut-off head can show half a number: 12 now,
        // 120 once the next bytes come. The value counts only when headEnd is known. Without the
        // header, as in a GET, want stays 0.
        if (std::regex_search(headText, length, std::regex("Content-Length: *([0-9]+)", std::regex::icase)))
            want = std::stoul(length[1]);
    }
    // The loop also ends on the time limit, so completeness is tested again before the data is
    // split.
    if (headEnd == std::string::npos || data.size() < headEnd + 4 + want) return false;
    *head = data.substr(0, headEnd);
    *body = data.substr(headEnd + 4, want);
    return true;
}

// "description" for the description's GET, the SOAP action's name for a POST.
static FakeRequest ParseRequest(const std::string &head, const std::string &body)
{
    FakeRequest request;
    std::smatch found;
    if (head.compare(0, 4, "GET ") == 0) {
        // The 17 characters compared stop before the HTTP version, which therefore does not
        // matter.
        request.action = head.compare(0, 17, "GET /rootDesc.xml") == 0 ? "description" : "GET elsewhere";
        return request;
    }
    // From "urn:schemas-upnp-org:service:WANIPConnection:1#AddPortMapping" this takes
    // AddPortMapping; the service before the # is not checked. With no match the action stays
    // empty and ends as fault 401.
    if (std::regex_search(head, found, std::regex("SOAPAction: *\"?[^#\"]*#([A-Za-z]+)", std::regex::icase)))
        request.action = found[1];
    // Matches plain elements without attributes or children:
    // <NewExternalPort>5000</NewExternalPort> gives args["NewExternalPort"] = "5000", and an empty
    // element gives an empty string.
    std::regex argument("<(New[A-Za-z]+)>([^<]*)</");
    for (auto it = std::sregex_iterator(body.begin(), body.end(), argument); it != std::sregex_iterator(); ++it)
        request.args[(*it)[1]] = (*it)[2];
    return request;
}

FakeIgd::FakeIgd()
{
    listener = socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t size = sizeof address;
    // The zeroed address asks for port 0, so the system picks a free one, and getsockname then
    // writes the real port into address. On failure port stays 0 and no thread starts.
    if (listener < 0 || bind(listener, (sockaddr *)&address, sizeof address) != 0 ||
        listen(listener, 8) != 0 || getsockname(listener, (sockaddr *)&address, &size) != 0)
        return;
    port = ntohs(address.sin_port);
    Start();
}

FakeIgd::~FakeIgd()
{
    // Before the close, since the thread still polls and accepts on this descriptor.
    Stop();
    if (listener >= 0) close(listener);
}

std::string FakeIgd::DescriptionUrl() const
{
    return "http://127.0.0.1:" + std::to_string(port) + "/rootDesc.xml";
}

// The normal answer to a request, the mapping table kept as a router keeps it.
std::string FakeIgd::Respond(const FakeRequest &r)
{
    // Held to the end of the method. The mutex is not recursive, so calling AnswerFor or Took from
    // in here would deadlock.
    std::lock_guard<std::mutex> hold(lock);
    auto arg = [&r](const char *name) {
        auto found = r.args.find(name);
        return found == r.args.end() ? std::string() : found->second;
    };
    std::string key = arg("NewExternalPort") + "/" + arg("NewProtocol");
    if (r.action == "description") return Http("200 OK", description);
    if (r.action == "GetExternalIPAddress")
        return Reply(r.action, std::string("<NewExternalIPAddress>") + external + "</NewExternalIPAddress>");
    if (r.action == "AddPortMapping") {
        // Adding the same port and protocol again replaces the entry, which is how a renewal looks
        // here; there is no conflict answer.
        mappings[key] = r;
        return Reply(r.action, "");
    }
    auto mapping = mappings.find(key);
    if (r.action == "DeletePortMapping" && mapping != mappings.end()) {
        mappings.erase(mapping);
        return Reply(r.action, "");
    }
    if (r.action == "GetSpecificPortMappingEntry" && mapping != mappings.end()) {
        const auto &m = mapping->second.args;
        // After LeaseLeft(60) a mapping asked for 3600 seconds reports 60. The at calls rely on
        // the stored AddPortMapping having carried these arguments, as they throw on a missing
        // one.
        std::string left = leaseLeft > 0 ? std::to_string(leaseLeft) : m.at("NewLeaseDuration");
        return Reply(r.action, "<NewInternalPort>" + m.at("NewInternalPort") + "</NewInternalPort>"
                               "<NewInternalClient>" + m.at("NewInternalClient") + "</NewInternalClient>"
                               "<NewEnabled>1</NewEnabled><NewPortMappingDescription>" +
                               m.at("NewPortMappingDescription") +
                               "</NewPortMappingDescription><NewLeaseDuration>" + left +
                               "</NewLeaseDuration>");
    }
    bool known = r.action == "DeletePortMapping" || r.action == "GetSpecificPortMappingEntry";
    return Fault(known ? 714 : 401); // no such entry; no such action
}

// Takes ownership of the connection: each path either closes it or puts it in held.
void FakeIgd::Handle(int connection)
{
    std::string head, body;
    if (!ReadRequest(connection, &head, &body)) {
        close(connection);
        return;
    }
    FakeRequest request = ParseRequest(head, body);
    FakeAnswer how = AnswerFor(request.action);
    // A garbled or lost answer still hides the work done: the mapping is made or removed.
    std::string answer = how == AnswerRefusing ? "" : Respond(request);
    // The description is a plain GET, so its refusal is an HTTP 404 rather than a SOAP fault.
    if (how == AnswerRefusing)
        answer = request.action == "description" ? Http("404 Not Found", "") : Fault(718);
    // The HTTP wrapping stays valid, so it is the body that the client fails to parse.
    if (how == AnswerGarbage) answer = Http("200 OK", garbage);
    if (how == AnswerNever) answer.clear();
    // Before the send, so a client that has its answer can already find the request in Requests.
    Took(request);
    if (answer.empty()) {
        // The client sees neither data nor a close and must run into its own timeout. Only the
        // server thread touches held, so it needs no lock.
        held.push_back(connection);
        return;
    }
    // Without MSG_NOSIGNAL, a client that has already hung up would raise SIGPIPE and end the test
    // process.
    send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    close(connection);
}

void FakeIgd::Serve()
{
    while (!stopping) {
        // LetGo merely sets the flag; the closing happens here. exchange reads and clears in one
        // step, so a LetGo during the closing is kept for the next pass.
        if (lettingGo.exchange(false)) {
            for (int connection : held) close(connection);
            held.clear();
        }
        pollfd p = {listener, POLLIN, 0};
        if (poll(&p, 1, PollMs) <= 0) continue;
        int connection = accept(listener, nullptr, nullptr);
        if (connection >= 0) Handle(connection);
    }
    for (int connection : held) close(connection);
    held.clear();
}

// ---------------------------------------------------------------- NAT-PMP

static void Put16(uint8_t *at, uint16_t value)
{
    at[0] = (uint8_t)(value >> 8);
    at[1] = (uint8_t)value;
}

static void Put32(uint8_t *at, uint32_t value)
{
    Put16(at, (uint16_t)(value >> 16));
    Put16(at + 2, (uint16_t)value);
}

static uint16_t Get16(const uint8_t *at) { return (uint16_t)(at[0] << 8 | at[1]); }

// The cast comes before the shift, so a high half of 0x8000 or more does not shift into the sign
// bit of an int. Bytes 00 00 0E 10 give 3600.
static uint32_t Get32(const uint8_t *at) { return (uint32_t)Get16(at) << 16 | Get16(at + 2); }

FakeNatPmp::FakeNatPmp()
{
    sockaddr_in address = {};
    address.sin_family = AF_INET;
    address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    address.sin_port = htons(NatPmpPort);
    auto start = std::chrono::steady_clock::now();
    for (;;) {
        int fd = socket(AF_INET, SOCK_DGRAM, 0);
        if (fd >= 0 && bind(fd, (sockaddr *)&address, sizeof address) == 0) {
            socketFd = fd;
            break;
        }
        // Saved first, because close may change errno.
        int why = errno;
        if (fd >= 0) close(fd);
        bool busy = why == EADDRINUSE;
        // A busy port is tried again every 50 ms for up to BindWaitMs; another error gives up at
        // once. Either way socketFd stays -1 and Listening tells the test.
        if (!busy || std::chrono::steady_clock::now() - start > std::chrono::milliseconds(BindWaitMs))
            return;
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    Start();
}

FakeNatPmp::~FakeNatPmp()
{
    Stop();
    if (socketFd >= 0) close(socketFd);
}

void FakeNatPmp::Serve()
{
    while (!stopping) {
        pollfd p = {socketFd, POLLIN, 0};
        if (poll(&p, 1, PollMs) <= 0) continue;
        // Zeroed for each packet, so the version, the result code (0, success) and the epoch field
        // need no further writing.
        uint8_t in[64], out[16] = {};
        sockaddr_in from;
        socklen_t fromSize = sizeof from;
        ssize_t got = recvfrom(socketFd, in, sizeof in, 0, (sockaddr *)&from, &fromSize);
        // Drops failed reads, versions other than 0, opcodes above 2 and mapping requests under 12
        // bytes, unrecorded. The length is tested first, before the bytes are looked at.
        if (got < 2 || in[0] != 0 || in[1] > 2 || (in[1] != 0 && got < 12)) continue;
        FakeRequest request;
        request.action = in[1] == 0 ? "address" : "map";
        size_t size = in[1] == 0 ? 12 : 16;
        // A reply's opcode is the request's plus 128: 0, 1 and 2 become 128, 129 and 130.
        out[1] = (uint8_t)(128 + in[1]);
        if (in[1] == 0) {
            inet_pton(AF_INET, external, out + 8);
        } else {
            uint16_t ours = Get16(in + 4), asked = Get16(in + 6);
            uint32_t lifetime = Get32(in + 8);
            request.args = {{"protocol", in[1] == 1 ? "UDP" : "TCP"},
                            {"port", std::to_string(ours)},
                            {"external", std::to_string(asked)},
                            {"lifetime", std::to_string(lifetime)}};
            Put16(out + 8, ours);
            // Lifetime 0 is a deletion and answers port 0. Otherwise, after Grant(6000, 0), a
            // request for 5000 gets 6000 with its own lifetime.
            Put16(out + 10, lifetime == 0 ? 0 : grantedPort ? grantedPort.load() : asked);
            Put32(out + 12, lifetime == 0 || grantedLifetime == 0 ? lifetime : grantedLifetime.load());
        }
        FakeAnswer how = AnswerFor(request.action);
        // The entry keeps what was asked, not what was granted. The lock ends with this block
        // because Took locks again below.
        if (how != AnswerRefusing && request.action == "map") {
            std::lock_guard<std::mutex> hold(lock);
            std::string key = request.args["port"] + "/" + request.args["protocol"];
            if (request.args["lifetime"] == "0") mappings.erase(key);
            else mappings[key] = request;
        }
        // Overwrites the result code alone; the other fields stay as filled in above.
        if (how == AnswerRefusing) Put16(out + 2, 2); // not authorised
        if (how == AnswerGarbage) memset(out, 0xA5, sizeof out);
        Took(request);
        if (how != AnswerNever) sendto(socketFd, out, size, 0, (sockaddr *)&from, fromSize);
    }
}
