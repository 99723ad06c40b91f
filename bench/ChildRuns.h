#pragma once

// Timing programs against their peers, each run a child process of its own:
// from fork until its output is on the disk (the child's exit, then fsync of
// the output here, the same for both sides), with its peak memory. Pairs take
// turns to go first. Linux only (fork, wait4).

#include <QByteArray>
#include <QElapsedTimer>

#include <algorithm>
#include <functional>
#include <vector>

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildRun
{
    double ms = 0;
    long maxRssKiB = 0; // ru_maxrss: also counts the parent's pages from before the exec
    QByteArray output; // what the child printed
    bool ok = false;
};

inline ChildRun runChild(const std::vector<QByteArray> &args, const QByteArray &output)
{
    std::vector<char *> argv;
    for (const QByteArray &a : args)
        argv.push_back(const_cast<char *>(a.constData()));
    argv.push_back(nullptr);
    int printed[2];
    if (pipe(printed) != 0)
        return {};
    QElapsedTimer t;
    t.start();
    const pid_t pid = fork();
    if (pid == 0) {
        dup2(printed[1], STDOUT_FILENO);
        close(printed[0]);
        close(printed[1]);
        execvp(argv[0], argv.data());
        _exit(127);
    }
    close(printed[1]);
    ChildRun r;
    char buffer[4096];
    for (ssize_t n; (n = read(printed[0], buffer, sizeof buffer)) > 0;)
        r.output.append(buffer, n);
    close(printed[0]);
    int status = 0;
    rusage usage {};
    if (pid < 0 || wait4(pid, &status, 0, &usage) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return r;
    const int fd = open(output.constData(), O_RDONLY);
    if (fd < 0 || fsync(fd) != 0)
        return r;
    close(fd);
    r.ms = t.nsecsElapsed() / 1e6;
    r.maxRssKiB = usage.ru_maxrss;
    r.ok = true;
    return r;
}

inline double medianOf(std::vector<double> v)
{
    std::sort(v.begin(), v.end());
    return v.size() % 2 ? v[v.size() / 2] : (v[v.size() / 2 - 1] + v[v.size() / 2]) / 2;
}

struct PairFigures
{
    double oursMs = 0, theirsMs = 0, ratio = 0, worstRatio = 0;
    long oursRssKiB = 0, theirsRssKiB = 0;
    bool ok = false;
};

// One warm-up run of each, then rounds pairs, each in the other order than
// the last; medians of the times and of the pairs' ratios.
inline PairFigures runPairs(int rounds, const std::function<ChildRun()> &ours, const std::function<ChildRun()> &theirs)
{
    PairFigures f;
    if (!ours().ok || !theirs().ok)
        return f;
    std::vector<double> oursMs, theirsMs, ratios;
    for (int r = 0; r < rounds; ++r) {
        ChildRun a, b;
        if (r % 2) {
            b = theirs();
            a = ours();
        } else {
            a = ours();
            b = theirs();
        }
        if (!a.ok || !b.ok)
            return f;
        oursMs.push_back(a.ms);
        theirsMs.push_back(b.ms);
        ratios.push_back(a.ms / b.ms);
        f.oursRssKiB = std::max(f.oursRssKiB, a.maxRssKiB);
        f.theirsRssKiB = std::max(f.theirsRssKiB, b.maxRssKiB);
    }
    f.oursMs = medianOf(oursMs);
    f.theirsMs = medianOf(theirsMs);
    f.ratio = medianOf(ratios);
    f.worstRatio = *std::max_element(ratios.begin(), ratios.end());
    f.ok = true;
    return f;
}
