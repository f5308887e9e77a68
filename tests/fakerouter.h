// fakerouter.h -- home routers for the port-mapping tests, on 127.0.0.1: a UPnP IGD over HTTP and a NAT-PMP gateway over UDP, each answering as the test tells it.
#pragma once
#include <atomic>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

// How a router answers one kind of request.
enum FakeAnswer {
    AnswerNormally,
    AnswerRefusing, // an error: a SOAP fault (HTTP 500), a 404, a NAT-PMP result code
    AnswerNever,    // takes the request and says nothing until the router lets go
    AnswerGarbage,  // bytes that are no answer of the protocol
};
// Behind a garbled or lost answer the work is done all the same (a mapping made or
// removed), as a router whose answer goes astray has done it; a refusal does nothing.

// A request as the router took it: its action and its arguments by name.
struct FakeRequest {
    std::string action; // UPnP: "description" or the SOAP action; NAT-PMP: "address" or "map"
    std::map<std::string, std::string> args;
};

// What both routers share: the answers chosen, the requests taken, the mappings held,
// and the thread that serves.
class FakeRouter {
  public:
    virtual ~FakeRouter();
    // How requests of an action are answered from now on (all normally at first).
    void Answer(const std::string &action, FakeAnswer how);
    std::vector<FakeRequest> Requests();
    // Waits, up to limitMs of real time, until count requests of the action have come.
    bool WaitFor(const std::string &action, size_t count, int limitMs);
    // The mappings held, by "PORT/PROTOCOL" (UPnP: the external port; NAT-PMP: ours).
    std::map<std::string, FakeRequest> Mappings();
    // Stops serving; every connection held open closes.
    void Stop();

  protected:
    FakeAnswer AnswerFor(const std::string &action);
    void Took(const FakeRequest &request);
    void Start();
    virtual void Serve() = 0;

    std::mutex lock;
    std::condition_variable arrived;
    std::map<std::string, FakeAnswer> answers;
    std::vector<FakeRequest> requests;
    std::map<std::string, FakeRequest> mappings;
    std::atomic<bool> stopping{false};
    std::thread server;
};

// A UPnP Internet Gateway Device: the root description, then WANIPConnection's
// GetExternalIPAddress, AddPortMapping, GetSpecificPortMappingEntry and
// DeletePortMapping, one request per connection as miniupnpc makes them.
class FakeIgd : public FakeRouter {
  public:
    FakeIgd(); // listening on 127.0.0.1 at a port the system chose
    ~FakeIgd() override;
    std::string DescriptionUrl() const;
    // What GetSpecificPortMappingEntry says is left of a lease (0: the lease asked).
    void LeaseLeft(int seconds) { leaseLeft = seconds; }
    // Closes the connections held unanswered, and serves on.
    void LetGo() { lettingGo = true; }

    static constexpr const char *external = "203.0.113.7";

  protected:
    void Serve() override;

  private:
    void Handle(int connection);
    std::string Respond(const FakeRequest &request);
    int listener = -1;
    uint16_t port = 0;
    std::atomic<int> leaseLeft{0};
    std::atomic<bool> lettingGo{false};
    std::vector<int> held; // connections answered never, closed on stopping
};

// A NAT-PMP gateway on 127.0.0.1:5351 (the protocol's fixed port: a test elsewhere that
// holds it is waited for).
class FakeNatPmp : public FakeRouter {
  public:
    FakeNatPmp();
    ~FakeNatPmp() override;
    bool Listening() const { return socketFd >= 0; }
    // The public port granted for our port (0: the one asked) and the lifetime (0: as asked).
    void Grant(uint16_t externalPort, uint32_t lifetime)
    {
        grantedPort = externalPort;
        grantedLifetime = lifetime;
    }

    static constexpr const char *external = "198.51.100.4";

  protected:
    void Serve() override;

  private:
    int socketFd = -1;
    std::atomic<uint16_t> grantedPort{0};
    std::atomic<uint32_t> grantedLifetime{0};
};
