// A stand-in for the whisper command-line tool, built with the tests. It takes exactly the command line
// Quorvane gives the real tool:
//
//   whisper_stand_in -m MODEL -f AUDIO -l LANGUAGE -ng -oj -of OUTPUT_BASE
//
// and, like the real tool, writes OUTPUT_BASE.json and prints the segments it heard on its standard output
// (its complaints go to its error output). It checks that the model and audio exist and that a WAVE file is
// 16 kHz 16-bit PCM; like the real tool it exits 0 without JSON for audio it cannot read or an unknown
// language. A malformed command line exits 2, a missing model 3.
//
// Controlled through its environment:
//   WHISPER_STAND_IN_LOG=path          append the arguments, three environment variables and what happened
//   WHISPER_STAND_IN_OUTPUT=json|none|malformed   what to write (default json)
//   WHISPER_STAND_IN_TRANSCRIPT=path   with json, write this file's contents in place of the built-in transcript
//   WHISPER_STAND_IN_EXIT=code         exit with this code after writing the output
//   WHISPER_STAND_IN_SIGNAL=number     end by this signal right after logging
//   WHISPER_STAND_IN_SLEEP_MS=n        wait this long before doing its work
//   WHISPER_STAND_IN_HANG=1            after writing the output log "pid N" and "running", then never end
//   WHISPER_STAND_IN_IGNORE_SIGTERM=1  ignore the polite termination signal

#include <csignal>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <iterator>
#include <set>
#include <string>
#include <unistd.h>
#include <vector>

namespace {

const char *setting(const char *name)
{
    const char *value = std::getenv(name);
    return value != nullptr && *value != '\0' ? value : nullptr;
}

void log(const std::string &line)
{
    if (const char *path = setting("WHISPER_STAND_IN_LOG")) {
        std::ofstream file(path, std::ios::app);
        file << line << '\n';
    }
}

void logEnvironment(const char *name)
{
    const char *value = std::getenv(name);
    log(std::string("environment ") + name + (value != nullptr ? std::string("=") + value : std::string(" unset")));
}

bool exists(const std::string &path)
{
    return ::access(path.c_str(), R_OK) == 0;
}

std::uint32_t little32(const unsigned char *bytes)
{
    return bytes[0] | (bytes[1] << 8) | (bytes[2] << 16) | (std::uint32_t(bytes[3]) << 24);
}

std::uint16_t little16(const unsigned char *bytes)
{
    return std::uint16_t(bytes[0] | (bytes[1] << 8));
}

// Empty when the audio is fine, else why not.
std::string audioProblem(const std::string &path)
{
    std::ifstream file(path, std::ios::binary);
    if (!file)
        return "cannot be opened";
    unsigned char riff[12];
    if (!file.read(reinterpret_cast<char *>(riff), 12) || std::memcmp(riff, "RIFF", 4) != 0 ||
        std::memcmp(riff + 8, "WAVE", 4) != 0) {
        // Other formats are the real tool's business; only a .wav name must hold a WAVE file.
        const bool waveName = path.size() >= 4 && path.compare(path.size() - 4, 4, ".wav") == 0;
        return waveName ? "not a WAVE file" : "";
    }
    unsigned char chunk[8];
    while (file.read(reinterpret_cast<char *>(chunk), 8)) {
        const std::uint32_t size = little32(chunk + 4);
        if (std::memcmp(chunk, "fmt ", 4) == 0) {
            std::vector<unsigned char> format(size);
            if (size < 16 || !file.read(reinterpret_cast<char *>(format.data()), size))
                return "truncated format chunk";
            const std::uint16_t encoding = little16(format.data());
            const std::uint32_t rate = little32(format.data() + 4);
            const std::uint16_t bits = little16(format.data() + 14);
            if (encoding != 1 || bits != 16 || rate != 16000)
                return "WAVE is not 16 kHz 16-bit PCM (rate " + std::to_string(rate) + ", bits " +
                       std::to_string(bits) + ")";
            return "";
        }
        file.seekg(size + (size & 1), std::ios::cur);
    }
    return "WAVE without format chunk";
}

std::string jsonText(const std::string &text)
{
    std::string quoted = "\"";
    for (char c : text) {
        if (c == '"' || c == '\\')
            quoted += '\\';
        quoted += c;
    }
    return quoted + "\"";
}

// The shape the real tool writes with -oj, including the members Quorvane ignores.
std::string transcriptJson(const std::string &model, const std::string &language)
{
    const std::string detected = language == "auto" ? "en" : language;
    return "{\n"
           "\t\"systeminfo\": \"AVX = 1 | AVX2 = 1 | FMA = 1 | NEON = 0 | OPENMP = 1 | \",\n"
           "\t\"model\": {\n"
           "\t\t\"type\": \"tiny\",\n\t\t\"multilingual\": false,\n\t\t\"vocab\": 51864,\n"
           "\t\t\"audio\": {\"ctx\": 1500, \"state\": 384, \"head\": 6, \"layer\": 4},\n"
           "\t\t\"text\": {\"ctx\": 448, \"state\": 384, \"head\": 6, \"layer\": 4},\n"
           "\t\t\"mels\": 80,\n\t\t\"ftype\": 9\n"
           "\t},\n"
           "\t\"params\": {\n"
           "\t\t\"model\": " + jsonText(model) + ",\n"
           "\t\t\"language\": " + jsonText(language) + ",\n"
           "\t\t\"translate\": false\n"
           "\t},\n"
           "\t\"result\": {\n"
           "\t\t\"language\": " + jsonText(detected) + "\n"
           "\t},\n"
           "\t\"transcription\": [\n"
           "\t\t{\n"
           "\t\t\t\"timestamps\": {\"from\": \"00:00:00,000\", \"to\": \"00:00:02,500\"},\n"
           "\t\t\t\"offsets\": {\"from\": 0, \"to\": 2500},\n"
           "\t\t\t\"text\": \" Hello from the meeting.\"\n"
           "\t\t},\n"
           "\t\t{\n"
           "\t\t\t\"timestamps\": {\"from\": \"00:00:02,500\", \"to\": \"00:00:04,120\"},\n"
           "\t\t\t\"offsets\": {\"from\": 2500, \"to\": 4120},\n"
           "\t\t\t\"text\": \" Thanks, everyone.\"\n"
           "\t\t}\n"
           "\t]\n"
           "}\n";
}

bool writeFile(const std::string &path, const std::string &contents)
{
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    file << contents;
    return bool(file);
}

} // namespace

int main(int argc, char *argv[])
{
    const std::vector<std::string> arguments(argv + 1, argv + argc);
    for (const std::string &argument : arguments)
        log("argument " + argument);
    logEnvironment("LD_LIBRARY_PATH");
    logEnvironment("GGML_BACKEND_DIR");
    logEnvironment("GGML_BACKEND_PATH");

    if (const char *number = setting("WHISPER_STAND_IN_SIGNAL")) {
        const int signalNumber = std::atoi(number);
        std::signal(signalNumber, SIG_DFL);
        std::raise(signalNumber);
    }
    if (setting("WHISPER_STAND_IN_IGNORE_SIGTERM"))
        std::signal(SIGTERM, SIG_IGN);
    if (const char *milliseconds = setting("WHISPER_STAND_IN_SLEEP_MS")) {
        log("pid " + std::to_string(::getpid()));
        log("sleeping");
        ::usleep(static_cast<useconds_t>(std::atoi(milliseconds)) * 1000U);
    }

    if (arguments.size() != 10 || arguments[0] != "-m" || arguments[2] != "-f" || arguments[4] != "-l" ||
        arguments[6] != "-ng" || arguments[7] != "-oj" || arguments[8] != "-of") {
        std::fprintf(stderr, "usage: %s -m MODEL -f AUDIO -l LANGUAGE -ng -oj -of OUTPUT_BASE\n", argv[0]);
        log("rejected command line");
        return 2;
    }
    const std::string &model = arguments[1];
    const std::string &audio = arguments[3];
    const std::string &language = arguments[5];
    const std::string outputPath = arguments[9] + ".json";

    if (!exists(model)) {
        std::fprintf(stderr, "error: failed to load model '%s'\n", model.c_str());
        log("rejected model");
        return 3;
    }
    static const std::set<std::string> languages{"auto", "en", "zh", "de", "es", "fr", "it", "ja", "ko", "nl", "pt"};
    if (languages.count(language) == 0) {
        std::fprintf(stderr, "error: unknown language '%s'\n", language.c_str());
        log("rejected language");
        return 0;
    }
    const std::string problem = exists(audio) ? audioProblem(audio) : "missing";
    if (!problem.empty()) {
        std::fprintf(stderr, "error: failed to read audio file '%s'\n", audio.c_str());
        log("rejected audio: " + problem);
        return 0;
    }
    log("accepted audio");

    const char *output = setting("WHISPER_STAND_IN_OUTPUT");
    const std::string mode = output != nullptr ? output : "json";
    if (mode == "json") {
        if (const char *transcript = setting("WHISPER_STAND_IN_TRANSCRIPT")) {
            std::ifstream given(transcript, std::ios::binary);
            writeFile(outputPath, std::string(std::istreambuf_iterator<char>(given), {}));
        } else {
            writeFile(outputPath, transcriptJson(model, language));
        }
        std::printf("[00:00:00.000 --> 00:00:02.500]   Hello from the meeting.\n"
                    "[00:00:02.500 --> 00:00:04.120]   Thanks, everyone.\n");
        std::fflush(stdout);
    }
    else if (mode == "malformed")
        writeFile(outputPath, "{\n\t\"transcription\": [\n\t\t{\"offsets\": {\"from\": 0, \"to\"");
    log("wrote " + mode);
    if (setting("WHISPER_STAND_IN_HANG")) {
        log("pid " + std::to_string(::getpid()));
        log("running");
        for (;;)
            ::pause();
    }

    const char *code = setting("WHISPER_STAND_IN_EXIT");
    return code != nullptr ? std::atoi(code) : 0;
}
