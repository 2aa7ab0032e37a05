// The mutation driver of every fuzz target where libFuzzer is not used (gcc, and the short
// runs in CTest). It feeds the seeds, then mutations of them, to LLVMFuzzerTestOneInput:
//   <target> [--iterations N] [--seconds S] [--seed X] [--dict FILE] [--crash-dir DIR]
//            [--max-size BYTES] [--timeout S] [--memory-mb MB] seed-files-or-folders...
// An input that crashes, aborts, runs past the time-out or takes more memory than allowed is
// written to the crash folder; keep it beside the seeds so it is tried on every run.
// The dictionary has libFuzzer's form (one "token" a line, \xNN \" \\ escapes).

#include <algorithm>
#include <array>
#include <chrono>
#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <string>
#include <sys/resource.h>
#include <unistd.h>
#include <vector>

#include "FuzzTarget.h"

#if defined(__SANITIZE_ADDRESS__)
// OSR_FUZZ_ASAN is set from gcc's predefined macro or, under clang, from the address_sanitizer
// feature test.
#define OSR_FUZZ_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define OSR_FUZZ_ASAN 1
#endif
#endif
#ifdef OSR_FUZZ_ASAN
#include <sanitizer/common_interface_defs.h>
#endif

// Weak declaration: its address is null when the target defines no LLVMFuzzerInitialize, which
// main checks before calling it.
extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv) __attribute__((weak));

namespace {

namespace fs = std::filesystem;

// Where the input under test goes if the process dies: prepared before each run, written
// from the signal handler with plain system calls.
std::array<char, 4096> g_keepPath{};
// Points at the input of the running call and is null between calls, so a signal outside a run
// keeps nothing.
const std::string* g_current = nullptr;

// Called from signal handlers and the sanitizer's death callback, so it uses only open, write and
// close, and allocates nothing. The crash path was prepared before the run. Partial writes are
// looped over, and an error stops the loop.
void KeepCurrentInput()
{
    if (!g_current || g_keepPath[0] == '\0')
        return;
    const int fd = ::open(g_keepPath.data(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (fd < 0)
        return;
    const char* data = g_current->data();
    std::size_t left = g_current->size();
    while (left > 0) {
        const ssize_t written = ::write(fd, data, left);
        if (written <= 0)
            break;
        data += written;
        left -= static_cast<std::size_t>(written);
    }
    ::close(fd);
    // sizeof minus one leaves out the array's terminating NUL.
    static const char kept[] = "fuzz: input kept in ";
    [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, kept, sizeof kept - 1);
    ignored = ::write(STDERR_FILENO, g_keepPath.data(), std::strlen(g_keepPath.data()));
    ignored = ::write(STDERR_FILENO, "\n", 1);
}

// An alarm from the time-out is turned into SIGABRT. The handler is reset to the default and the
// signal raised again, so the process still ends by that signal after the input is kept. Clearing
// g_current makes any later KeepCurrentInput call write nothing.
void OnFatalSignal(int signal)
{
    if (signal == SIGALRM) {
        static const char slow[] = "fuzz: an input ran past the time-out\n";
        [[maybe_unused]] ssize_t ignored = ::write(STDERR_FILENO, slow, sizeof slow - 1);
    }
    KeepCurrentInput();
    g_current = nullptr;
    std::signal(signal == SIGALRM ? SIGABRT : signal, SIG_DFL);
    std::raise(signal == SIGALRM ? SIGABRT : signal);
}

// A file that cannot be opened gives an empty string.
std::string ReadFile(const fs::path& path)
{
    std::ifstream stream(path, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(stream), std::istreambuf_iterator<char>());
}

int HexDigit(char c)
{
    if (c >= '0' && c <= '9')
        return c - '0';
    // Setting bit 0x20 turns 'A' to 'F' into 'a' to 'f'; any other character gives -1.
    c = static_cast<char>(c | 0x20);
    return c >= 'a' && c <= 'f' ? c - 'a' + 10 : -1;
}

// Takes the text between a line's first and last '"'. Lines starting with '#' or without two
// quotes are skipped. Example: kw="a\x41\"b" gives aA"b. A backslash just before the closing quote
// is kept as is, and empty tokens are dropped.
std::vector<std::string> ReadDictionary(const fs::path& path)
{
    std::vector<std::string> tokens;
    std::ifstream stream(path, std::ios::binary);
    std::string line;
    while (std::getline(stream, line)) {
        const std::size_t open = line.find('"');
        const std::size_t close = line.rfind('"');
        if (line.empty() || line[0] == '#' || open == std::string::npos || close <= open)
            continue;
        std::string token;
        for (std::size_t i = open + 1; i < close; ++i) {
            if (line[i] != '\\' || i + 1 >= close) {
                token += line[i];
            } else if (line[i + 1] == 'x' && i + 3 < close && HexDigit(line[i + 2]) >= 0 &&
                       HexDigit(line[i + 3]) >= 0) {
                token += static_cast<char>(HexDigit(line[i + 2]) * 16 + HexDigit(line[i + 3]));
                i += 3;
            } else {
                token += line[++i];
            }
        }
        if (!token.empty())
            tokens.push_back(token);
    }
    return tokens;
}

// The extension travels with each seed, so its mutations and any kept crash file end the same way.
struct Seed
{
    std::string content;
    std::string extension;
};

// Folder entries are sorted so the order, and with it a run under a fixed --seed, repeats. Folder
// errors go to the error code instead of throwing, so an unreadable folder gives no seeds. A path
// that is not a folder is read as a file.
std::vector<Seed> ReadSeeds(const std::vector<fs::path>& paths)
{
    std::vector<Seed> seeds;
    for (const fs::path& path : paths) {
        std::vector<fs::path> files;
        std::error_code error;
        if (fs::is_directory(path, error)) {
            for (const auto& entry : fs::directory_iterator(path, error))
                if (entry.is_regular_file())
                    files.push_back(entry.path());
            std::sort(files.begin(), files.end());
        } else {
            files.push_back(path);
        }
        for (const fs::path& file : files)
            seeds.push_back({ReadFile(file), file.extension().string()});
    }
    return seeds;
}

// Values that break size and offset arithmetic when they land in a header field.
constexpr std::uint32_t kInteresting[] = {0u,          1u,          0x7Fu,   0x80u,          0xFFu,       0x100u,
                                          0x7FFFu,     0x8000u,     0xFFFFu, 0x10000u,       0x7FFFFFFFu, 0x80000000u,
                                          0xFFFFFFFFu, 0xFFFFFFFEu, 100001u, 32767u * 32767u};

// Holds the seeds by reference, so the vector must outlive the mutator; main's seeds does.
class CMutator
{
public:
    CMutator(const std::vector<Seed>& seeds, std::vector<std::string> dictionary, std::size_t maxSize,
             std::uint64_t seed)
        : m_seeds(seeds), m_dictionary(std::move(dictionary)), m_maxSize(maxSize), m_random(seed)
    {
    }

    // Returns 0 for n of 0, so callers may pass the size of an empty input.
    std::size_t Below(std::size_t n) { return n == 0 ? 0 : static_cast<std::size_t>(m_random() % n); }

    std::string Mutate(std::string input)
    {
        // Between 1 and 8 mutations per input; trimming after each round keeps the input within
        // m_maxSize.
        const int rounds = 1 + static_cast<int>(Below(8));
        for (int round = 0; round < rounds; ++round) {
            MutateOnce(input);
            if (input.size() > m_maxSize)
                input.resize(m_maxSize);
        }
        return input;
    }

private:
    const std::string& Token()
    {
        // Used when no dictionary was given; the two bytes make the token never empty, which the
        // division in case 6 relies on.
        static const std::string fallback("\x00\xFF", 2);
        return m_dictionary.empty() ? fallback : m_dictionary[Below(m_dictionary.size())];
    }

    void MutateOnce(std::string& input)
    {
        // Ranges over 0 to size, so an insertion may also go at the end.
        const std::size_t at = Below(input.size() + 1);
        switch (Below(11)) {
        case 0:
            if (!input.empty())
                input[Below(input.size())] ^= static_cast<char>(1u << Below(8));
            break;
        case 1:
            if (!input.empty())
                input[Below(input.size())] = static_cast<char>(m_random());
            break;
        case 2:
            // erase stops at the end of the string when fewer bytes remain than asked for.
            input.erase(at, 1 + Below(64));
            break;
        case 3:
            input.insert(at, input.substr(Below(input.size() + 1), 1 + Below(256)));
            break;
        case 4:
        // Cases 4 and 5 share a body, which gives dictionary insertion two of the eleven choices.
        case 5:
            input.insert(at, Token());
            break;
        case 6: {
            // Many copies of one token: nesting and count limits.
            const std::string& token = Token();
            // Copies are a power of two from 1 to 65536, capped at maxSize / token size + 1.
            // Example: a 512 KiB limit and a 4-byte token cap it at 131073, so 65536 copies stay
            // allowed.
            const std::size_t copies = std::min<std::size_t>(std::size_t(1) << Below(17), m_maxSize / token.size() + 1);
            std::string run;
            run.reserve(copies * token.size());
            for (std::size_t i = 0; i < copies; ++i)
                run += token;
            input.insert(at, run);
            break;
        }
        case 7: {
            // A little-endian integer over a field, most often in the header.
            const std::size_t width = std::size_t(1) << Below(3);
            if (input.size() < width)
                break;
            const std::size_t limit = input.size() - width + 1;
            // Half the time the position is among the first 64 bytes.
            const std::size_t where = Below(2) == 0 ? Below(std::min<std::size_t>(limit, 64)) : Below(limit);
            const std::uint32_t value =
                Below(4) == 0 ? static_cast<std::uint32_t>(m_random()) : kInteresting[Below(std::size(kInteresting))];
            for (std::size_t i = 0; i < width; ++i)
                input[where + i] = static_cast<char>((value >> (8 * i)) & 0xFF);
            break;
        }
        case 8:
            // Cuts the input to a random length, possibly to nothing.
            input.resize(Below(input.size() + 1));
            break;
        case 9:
            input.insert(at, std::string(1 + Below(64), static_cast<char>(m_random())));
            break;
        // Case 10 splices up to 512 bytes of any seed; main has already refused an empty seed
        // list.
        default: {
            const std::string& other = m_seeds[Below(m_seeds.size())].content;
            input.insert(at, other.substr(Below(other.size() + 1), 1 + Below(512)));
            break;
        }
        }
    }

    const std::vector<Seed>& m_seeds;
    std::vector<std::string> m_dictionary;
    std::size_t m_maxSize;
    std::mt19937_64 m_random;
};

std::string Hex(std::uint64_t value)
{
    // Sixteen hex digits plus the terminating NUL.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

} // namespace

int main(int argc, char** argv)
{
    if (LLVMFuzzerInitialize)
        LLVMFuzzerInitialize(&argc, &argv);

    long long iterations = 100000;
    double seconds = 60.0;
    std::uint64_t seed = 1;
    std::size_t maxSize = 512 * 1024;
    unsigned timeout = 10;
    long long memoryMb = 2048;
    fs::path crashFolder;
    std::vector<std::string> dictionary;
    std::vector<fs::path> seedPaths;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        // A flag given as the last argument has no value, so it falls through and is taken as a
        // seed path.
        const bool hasValue = i + 1 < argc;
        if (argument == "--iterations" && hasValue)
            iterations = std::atoll(argv[++i]);
        else if (argument == "--seconds" && hasValue)
            seconds = std::atof(argv[++i]);
        else if (argument == "--seed" && hasValue)
            seed = std::strtoull(argv[++i], nullptr, 10);
        else if (argument == "--dict" && hasValue)
            dictionary = ReadDictionary(argv[++i]);
        else if (argument == "--crash-dir" && hasValue)
            crashFolder = argv[++i];
        else if (argument == "--max-size" && hasValue)
            maxSize = std::max<std::size_t>(1, std::strtoull(argv[++i], nullptr, 10));
        else if (argument == "--timeout" && hasValue)
            timeout = static_cast<unsigned>(std::atoi(argv[++i]));
        else if (argument == "--memory-mb" && hasValue)
            memoryMb = std::atoll(argv[++i]);
        else
            seedPaths.emplace_back(argv[i]);
    }
    const std::vector<Seed> seeds = ReadSeeds(seedPaths);
    // Exit code 2 when no seed file was found.
    if (seeds.empty()) {
        std::fprintf(stderr, "fuzz: no seed files\n");
        return 2;
    }
    if (!crashFolder.empty())
        fs::create_directories(crashFolder);

#ifdef OSR_FUZZ_ASAN
    // The sanitizer reserves far more address space than it uses; its own limits
    // (ASAN_OPTIONS max_allocation_size_mb, hard_rss_limit_mb) bounds the memory instead.
    __sanitizer_set_death_callback(KeepCurrentInput);
    (void)memoryMb;
#else
    if (memoryMb > 0) {
        // RLIMIT_AS limits the address space, so an allocation beyond it fails instead of growing
        // without bound.
        const rlim_t bytes = static_cast<rlim_t>(memoryMb) * 1024 * 1024;
        const rlimit limit{bytes, bytes};
        setrlimit(RLIMIT_AS, &limit);
    }
#endif
    // A stack overflow (deep nesting) still reaches the handler on a stack of its own. Under
    // the sanitizer its own handler reports memory faults and calls KeepCurrentInput.
    static std::vector<char> signalStack(256 * 1024);
    // The alternate stack lets the handler run after a stack overflow; SA_ONSTACK below selects
    // it.
    stack_t alternate{};
    alternate.ss_sp = signalStack.data();
    alternate.ss_size = signalStack.size();
    sigaltstack(&alternate, nullptr);
    struct sigaction action
    {
    };
    action.sa_handler = OnFatalSignal;
    action.sa_flags = SA_ONSTACK;
    sigemptyset(&action.sa_mask);
#ifdef OSR_FUZZ_ASAN
    for (int signal : {SIGABRT, SIGALRM})
#else
    for (int signal : {SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL, SIGALRM})
#endif
        sigaction(signal, &action, nullptr);

    // The crash path is built before each call because the handler cannot allocate. The name is
    // the input's hash plus the seed extension, so a repeated input maps to the same file.
    // snprintf cuts the path to fit the buffer. With no crash folder the path stays empty and
    // nothing is kept.
    auto run = [&](const std::string& input, const std::string& extension) {
        if (!crashFolder.empty()) {
            const std::string path =
                (crashFolder / ("crash-" + Hex(std::hash<std::string>()(input)) + extension)).string();
            std::snprintf(g_keepPath.data(), g_keepPath.size(), "%s", path.c_str());
        }
        g_current = &input;
        // alarm(0) both when a time-out of 0 is given and after the call means no alarm is
        // pending.
        alarm(timeout);
        LLVMFuzzerTestOneInput(reinterpret_cast<const std::uint8_t*>(input.data()), input.size());
        alarm(0);
        g_current = nullptr;
    };

    // The seeds and kept inputs themselves first, then mutations of them.
    for (const Seed& input : seeds)
        run(input.content, input.extension);
    CMutator mutator(seeds, std::move(dictionary), maxSize, seed);
    const auto start = std::chrono::steady_clock::now();
    long long done = 0;
    // Stops at the iteration count or when the time runs out, whichever comes first.
    for (; done < iterations; ++done) {
        if (std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count() > seconds)
            break;
        const Seed& from = seeds[mutator.Below(seeds.size())];
        run(mutator.Mutate(from.content), from.extension);
    }
    // The count includes the seeds that were run before the mutations.
    std::printf("fuzz: %lld inputs without a fault\n", done + static_cast<long long>(seeds.size()));
    return 0;
}
