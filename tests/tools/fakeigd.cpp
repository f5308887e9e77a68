// fakeigd.cpp -- a fake UPnP router on 127.0.0.1 for the program tests: writes its description URL, logs each request it takes.
//   fakeigd URL-FILE LOG-FILE [ACTION=refuse|garbage|never ...]
// The URL goes into URL-FILE once it listens; each request becomes one line of LOG-FILE
// as it comes: the action, then its arguments as NAME=VALUE in name order. It ends when
// killed, or by itself after ten minutes.
#include <chrono>
#include <csignal>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "fakerouter.h"

static volatile sig_atomic_t stopRequested;

static void RequestStop(int) { stopRequested = 1; }

static bool SetAnswer(FakeIgd &igd, const char *setting)
{
    const char *equals = strchr(setting, '=');
    if (!equals) return false;
    std::string action(setting, equals), how(equals + 1);
    FakeAnswer answer = how == "refuse" ? AnswerRefusing : how == "garbage" ? AnswerGarbage
                        : how == "never" ? AnswerNever : AnswerNormally;
    if (answer == AnswerNormally) return false;
    igd.Answer(action, answer);
    return true;
}

int main(int argc, char **argv)
{
    if (argc < 3) {
        fprintf(stderr, "usage: fakeigd URL-FILE LOG-FILE [ACTION=refuse|garbage|never ...]\n");
        return 2;
    }
    signal(SIGTERM, RequestStop);
    signal(SIGINT, RequestStop);
    FakeIgd igd;
    for (int k = 3; k < argc; k++)
        if (!SetAnswer(igd, argv[k])) {
            fprintf(stderr, "fakeigd: cannot read %s\n", argv[k]);
            return 2;
        }
    FILE *log = fopen(argv[2], "a");
    FILE *url = fopen(argv[1], "w");
    if (!log || !url) {
        fprintf(stderr, "fakeigd: cannot write %s or %s\n", argv[1], argv[2]);
        return 1;
    }
    fprintf(url, "%s\n", igd.DescriptionUrl().c_str());
    fclose(url);
    size_t written = 0;
    auto end = std::chrono::steady_clock::now() + std::chrono::minutes(10);
    while (!stopRequested && std::chrono::steady_clock::now() < end) {
        std::vector<FakeRequest> requests = igd.Requests();
        for (; written < requests.size(); written++) {
            fprintf(log, "%s", requests[written].action.c_str());
            for (const auto &a : requests[written].args) fprintf(log, " %s=%s", a.first.c_str(), a.second.c_str());
            fprintf(log, "\n");
        }
        fflush(log);
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    fclose(log);
    return 0;
}
