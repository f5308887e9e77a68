// udprelay.cpp -- a loopback UDP relay for the online tests: delays, reorders and drops a share of the datagrams, or cuts the line.
//
//     udprelay TARGET_PORT [--latency MS SPREAD] [--delay SHARE MAX_MS] [--drop SHARE]
//              [--cut-after MS] [--seed N] [--life SECONDS]
//
// Listens on 127.0.0.1 at a free port, printed as "relay on port N"; the first sender
// becomes the client, whose datagrams go to 127.0.0.1:TARGET_PORT and whose answers
// come back. Every datagram takes MS ms give or take up to SPREAD (evenly spread), each
// way (--latency), as on a long line whose queues vary; a share of them waits a further
// 1..MAX_MS ms (--delay); either way later ones overtake them. From MS ms after the first
// datagram on (--cut-after) nothing passes any more. Only loopback addresses are used;
// the relay ends by itself after SECONDS (ten minutes unless --life says otherwise).
#include <arpa/inet.h>
#include <csignal>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <random>
#include <vector>

struct Held {
    long long due;    // ms on the relay's clock
    bool toTarget;    // else to the client
    std::vector<unsigned char> bytes;
};

struct Settings {
    double delayShare = 0, dropShare = 0;
    int maxDelayMs = 0;
    int latencyMs = 0, spreadMs = 0;
    long long lifeMs = 600000;
    long long cutAfterMs = -1;
    unsigned seed = 1;
};

static volatile sig_atomic_t stopRequested; // SIGTERM: report and end

static void RequestStop(int) { stopRequested = 1; }

static long long NowMs()
{
    using namespace std::chrono;
    return duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count();
}

static int LoopbackSocket(unsigned short port, sockaddr_in *bound)
{
    int s = socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in a = {};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    a.sin_port = htons(port);
    if (s < 0 || bind(s, (sockaddr *)&a, sizeof a) != 0) return -1;
    socklen_t length = sizeof *bound;
    getsockname(s, (sockaddr *)bound, &length);
    return s;
}

static bool ParseSettings(int argc, char **argv, Settings *s)
{
    for (int k = 2; k < argc; k++) {
        if (!strcmp(argv[k], "--latency") && k + 2 < argc) {
            s->latencyMs = atoi(argv[++k]);
            s->spreadMs = atoi(argv[++k]);
            if (s->spreadMs < 0 || s->spreadMs > s->latencyMs) return false;
        } else if (!strcmp(argv[k], "--life") && k + 1 < argc) {
            s->lifeMs = atoll(argv[++k]) * 1000;
        } else if (!strcmp(argv[k], "--delay") && k + 2 < argc) {
            s->delayShare = atof(argv[++k]);
            s->maxDelayMs = atoi(argv[++k]);
        } else if (!strcmp(argv[k], "--drop") && k + 1 < argc) {
            s->dropShare = atof(argv[++k]);
        } else if (!strcmp(argv[k], "--cut-after") && k + 1 < argc) {
            s->cutAfterMs = atoll(argv[++k]);
        } else if (!strcmp(argv[k], "--seed") && k + 1 < argc) {
            s->seed = (unsigned)atoi(argv[++k]);
        } else {
            return false;
        }
    }
    return true;
}

int main(int argc, char **argv)
{
    Settings set;
    if (argc < 2 || !ParseSettings(argc, argv, &set)) {
        fprintf(stderr, "usage: udprelay TARGET_PORT [--latency MS SPREAD] [--delay SHARE MAX_MS] [--drop SHARE] "
                        "[--cut-after MS] [--seed N] [--life SECONDS]\n");
        return 2;
    }
    sockaddr_in front, back, client = {}, target = {};
    int clientSide = LoopbackSocket(0, &front), targetSide = LoopbackSocket(0, &back);
    if (clientSide < 0 || targetSide < 0) return perror("udprelay: socket"), 1;
    target.sin_family = AF_INET;
    target.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    target.sin_port = htons((unsigned short)atoi(argv[1]));
    signal(SIGTERM, RequestStop);
    printf("relay on port %u\n", ntohs(front.sin_port));
    fflush(stdout);

    std::mt19937 random(set.seed);
    std::uniform_real_distribution<double> share(0.0, 1.0);
    std::vector<Held> held;
    bool haveClient = false;
    long long start = NowMs(), first = -1;
    unsigned long passed = 0, delayed = 0, dropped = 0;
    while (!stopRequested && NowMs() - start < set.lifeMs) {
        long long now = NowMs();
        bool cut = set.cutAfterMs >= 0 && first >= 0 && now - first >= set.cutAfterMs;
        // Held datagrams whose time has come go on, unless the line is cut by now.
        for (size_t i = 0; i < held.size();) {
            if (held[i].due > now) { i++; continue; }
            if (!cut) {
                if (held[i].toTarget)
                    sendto(targetSide, held[i].bytes.data(), held[i].bytes.size(), 0, (sockaddr *)&target, sizeof target);
                else
                    sendto(clientSide, held[i].bytes.data(), held[i].bytes.size(), 0, (sockaddr *)&client, sizeof client);
            }
            held.erase(held.begin() + (long)i);
        }
        pollfd fds[2] = {{clientSide, POLLIN, 0}, {targetSide, POLLIN, 0}};
        if (poll(fds, 2, 1) <= 0) continue;
        for (int side = 0; side < 2; side++) {
            if (!(fds[side].revents & POLLIN)) continue;
            unsigned char buffer[65536];
            sockaddr_in from;
            socklen_t length = sizeof from;
            ssize_t n = recvfrom(fds[side].fd, buffer, sizeof buffer, 0, (sockaddr *)&from, &length);
            if (n < 0) continue;
            if (side == 0 && !haveClient) client = from, haveClient = true;
            if (first < 0) first = now;
            if (cut || share(random) < set.dropShare) { dropped++; continue; }
            long long wait = set.latencyMs;
            if (set.spreadMs > 0) wait += (long long)(random() % (unsigned)(2 * set.spreadMs + 1)) - set.spreadMs;
            if (set.maxDelayMs > 0 && share(random) < set.delayShare) {
                wait += 1 + (long long)(random() % (unsigned)set.maxDelayMs);
                delayed++;
            }
            held.push_back({now + wait, side == 0, std::vector<unsigned char>(buffer, buffer + n)});
            passed++;
        }
    }
    fprintf(stderr, "udprelay: %lu passed (%lu delayed), %lu dropped\n", passed, delayed, dropped);
    return 0;
}
