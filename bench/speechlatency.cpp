// How fast the terminal's speech reacts, on the real eSpeak NG layer playing through the real
// OpenAL stream: from a stopspeech while speaktext speaks a long text to silence at the mixer,
// from speaktext to the first sound at the mixer, and from speakchar of a typed key to the first
// sound of its echo. Beside each, in the same run, an anchor: for the onset, the same layer
// keeping the silence eSpeak NG puts before a text; for the others, what eSpeak NG itself takes (a
// plain espeak_Cancel on the same text; its synth call to its first samples for the key's echo),
// measured in a child process so that its global state never meets the layer's.
// Prints figures; passes or fails nothing.
//
// The mixer is OpenAL's loopback device, rendered by a thread of this program in blocks of about
// 1 ms as wall time passes, as a sound card's mixer thread would; a sample counts as reaching the
// mixer when the block holding it is rendered. The figures are therefore wall times with a
// resolution of one block.
#include "input/keyfile.h"
#include "row.h"
#include "runtime/host.h"
#include "sound/openal/openaldevice.h"
#include "speech/espeak/espeakengine.h"
#include "speech/speaking.h"
#include "support/speechloop.h"

#include <espeak-ng/speak_lib.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <functional>
#include <mutex>
#include <string>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

using steady = std::chrono::steady_clock;

long long nowus() {
    return std::chrono::duration_cast<std::chrono::microseconds>(steady::now().time_since_epoch())
        .count();
}

const char* const longtext =
    "Vitajte v hre na postreh. Na obrazovke sa postupne objavuju pismena a vasou ulohou je co "
    "najrychlejsie stlacit prislusnu klavesu. Cim rychlejsie odpoviete, tym viac bodov ziskate. "
    "Hra ma niekolko stupnov narocnosti a na kazdom z nich sa pismena objavuju rychlejsie. "
    "Ked urobite chybu, zaznie zvukovy signal a hra pokracuje dalsim pismenom.";
const char* const shorttext = "zvol stupen narocnosti.";
const char* const echotext = "a"; // what the echo table says for the typed key
constexpr int rounds = 15;

struct figures {
    std::vector<double> ms;
    void add(double value) { ms.push_back(value); }
    double median() const {
        if (ms.empty())
            return NAN;
        std::vector<double> sorted = ms;
        std::sort(sorted.begin(), sorted.end());
        return sorted[sorted.size() / 2];
    }
    double max() const { return ms.empty() ? NAN : *std::max_element(ms.begin(), ms.end()); }
};

// --- eSpeak NG on its own (child process) -----------------------------------------------------

std::atomic<long long> firstsampleus{0};
// Samples before the first one that is not zero: the silence eSpeak NG puts before the speech.
std::atomic<long long> leadingsamples{-1};
std::atomic<long long> samplesseen{0};

int anchorcallback(short* wav, int numsamples, espeak_EVENT*) {
    if (wav == nullptr || numsamples <= 0)
        return 0;
    long long expected = 0;
    firstsampleus.compare_exchange_strong(expected, nowus());
    if (leadingsamples < 0) {
        const short* sound =
            std::find_if(wav, wav + numsamples, [](short sample) { return sample != 0; });
        if (sound != wav + numsamples)
            leadingsamples = samplesseen + (sound - wav);
    }
    samplesseen += numsamples;
    return 0; // never ask to stop: this is the plain engine
}

void synth(const char* text) {
    espeak_Synth(text, std::char_traits<char>::length(text) + 1, 0, POS_CHARACTER, 0,
                 espeakCHARS_UTF8, nullptr, nullptr);
}

// Writes "onset", "leading", "echo", "cancel" and "synthstop" lines, each with a time in ms, to
// `out`.
void measureanchors(FILE* out) {
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0) <= 0) {
        std::fprintf(out, "error eSpeak NG did not start\n");
        return;
    }
    espeak_SetSynthCallback(anchorcallback);
    espeak_SetVoiceByName("sk");
    for (int i = 0; i < rounds; ++i) {
        firstsampleus = 0;
        leadingsamples = -1;
        samplesseen = 0;
        const long long start = nowus();
        synth(shorttext);
        std::fprintf(out, "onset %.3f\n", static_cast<double>(firstsampleus - start) / 1000.0);
        std::fprintf(out, "leading %.3f\n",
                     static_cast<double>(leadingsamples) * 1000.0 / zov::espeaksamplerate);
    }
    for (int i = 0; i < rounds; ++i) {
        firstsampleus = 0;
        const long long start = nowus();
        synth(echotext);
        std::fprintf(out, "echo %.3f\n", static_cast<double>(firstsampleus - start) / 1000.0);
    }
    for (int i = 0; i < rounds; ++i) {
        firstsampleus = 0;
        std::atomic<long long> synthendus{0};
        std::thread speaker([&] {
            synth(longtext);
            synthendus = nowus();
        });
        while (firstsampleus == 0)
            std::this_thread::sleep_for(std::chrono::microseconds(50));
        const long long start = nowus();
        espeak_Cancel();
        const long long end = nowus();
        speaker.join();
        std::fprintf(out, "cancel %.3f\n", static_cast<double>(end - start) / 1000.0);
        std::fprintf(out, "synthstop %.3f\n", static_cast<double>(synthendus - start) / 1000.0);
    }
    espeak_Terminate();
}

struct anchorfigures {
    figures onset, leading, echo, cancel, synthstop;
};

bool runanchors(anchorfigures& anchor) {
    int pipefd[2];
    if (pipe(pipefd) != 0)
        return false;
    const pid_t child = fork();
    if (child < 0)
        return false;
    if (child == 0) {
        close(pipefd[0]);
        FILE* out = fdopen(pipefd[1], "w");
        measureanchors(out);
        std::fclose(out);
        std::_Exit(0);
    }
    close(pipefd[1]);
    FILE* in = fdopen(pipefd[0], "r");
    char kind[32];
    double value = 0;
    bool ok = true;
    while (std::fscanf(in, "%31s %lf", kind, &value) == 2) {
        const std::string name = kind;
        if (name == "onset")
            anchor.onset.add(value);
        else if (name == "leading")
            anchor.leading.add(value);
        else if (name == "echo")
            anchor.echo.add(value);
        else if (name == "cancel")
            anchor.cancel.add(value);
        else if (name == "synthstop")
            anchor.synthstop.add(value);
        else
            ok = false;
    }
    std::fclose(in);
    int status = 0;
    waitpid(child, &status, 0);
    return ok && WIFEXITED(status) && WEXITSTATUS(status) == 0;
}

// --- The terminal's routines ------------------------------------------------------------------

// Renders the loopback mix as wall time passes and watches it for what the main thread asked.
class mixerwatch {
  public:
    enum class watch { nothing, sound, silence };

    mixerwatch(zov::openaldevice& device, zov::eventloop& loop) : device_(device), loop_(loop) {
        thread_ = std::thread([this] { run(); });
    }
    ~mixerwatch() {
        quit_ = true;
        thread_.join();
    }

    // From now on: the wall time (µs) of the first block with sound. When `stopafterms` is not
    // negative, once sound has played that long a stopspeech is posted to the main thread, and
    // the watch turns to the first block of a lasting silence after it.
    void arm(int stopafterms = -1) {
        std::lock_guard lock(mutex_);
        markus_ = nowus();
        soundus_ = stopus_ = silenceus_ = 0;
        stopafterms_ = stopafterms;
        stopposted_ = false;
        silentrunus_ = 0;
        watching_ = watch::sound;
    }
    long long markus() const { return markus_; }
    long long soundus() const { return soundus_; }
    long long stopus() const { return stopus_; }
    long long silenceus() const { return silenceus_; }

  private:
    void run() {
        const long long start = nowus();
        long long rendered = 0;
        const int rate = device_.samplerate();
        while (!quit_) {
            const long long due = (nowus() - start) * rate / 1000000;
            if (due > rendered) {
                device_.render(static_cast<std::size_t>(due - rendered));
                rendered = due;
                look(device_.takecaptured(), nowus());
            }
            std::this_thread::sleep_for(std::chrono::microseconds(500));
        }
    }

    void look(const std::vector<float>& block, long long at) {
        std::lock_guard lock(mutex_);
        const bool silent =
            std::all_of(block.begin(), block.end(), [](float s) { return s == 0.0f; });
        if (watching_ == watch::sound && !silent) {
            if (soundus_ == 0)
                soundus_ = at;
            if (stopafterms_ < 0) {
                watching_ = watch::nothing;
            } else if (!stopposted_ && at - soundus_ >= stopafterms_ * 1000LL) {
                stopposted_ = true;
                loop_.post([this] {
                    stopus_ = nowus();
                    zov::stopspeech();
                });
            }
        }
        if (stopus_ != 0 && watching_ == watch::sound) {
            // A pause between words may be silent too: silence counts once it lasts 100 ms.
            if (!silent) {
                silentrunus_ = 0;
            } else if (silentrunus_ == 0) {
                silentrunus_ = at;
            } else if (at - silentrunus_ >= 100000) {
                // Already silent when the stop came: silence at once.
                silenceus_ = std::max(silentrunus_, static_cast<long long>(stopus_));
                watching_ = watch::nothing;
            }
        }
    }

    zov::openaldevice& device_;
    zov::eventloop& loop_;
    std::thread thread_;
    std::atomic<bool> quit_{false};
    std::mutex mutex_;
    watch watching_ = watch::nothing;
    std::atomic<long long> markus_{0}, soundus_{0}, stopus_{0}, silenceus_{0};
    long long silentrunus_ = 0;
    int stopafterms_ = -1;
    bool stopposted_ = false;
};

double ms(long long fromus, long long tous) {
    return fromus == 0 || tous == 0 ? NAN : static_cast<double>(tous - fromus) / 1000.0;
}

void print(const char* what, const figures& f, const char* target) {
    std::printf("  %-44s median %7.2f ms   max %7.2f ms   %s\n", what, f.median(), f.max(), target);
}

// The terminal's routines on the real layer, from the enumerator `makeenum` makes: onset, key to
// silence and echo, `rounds` of each.
struct routinefigures {
    figures onset, silence, echo;
    std::string voice;
};

bool measureroutines(zovtest::blockingloop& loop, zov::openaldevice& device,
                     std::function<std::unique_ptr<zov::ttsenum>()> makeenum,
                     routinefigures& measured) {
    zov::setsapi4factory(
        {[&] { return device.makestream(zov::espeaksamplerate); }, std::move(makeenum)});
    zov::resetsapi4();
    zov::ttsenum* enumerator = zov::sapi4enumerator();
    if (enumerator == nullptr)
        return false;
    zov::ttsmodeinfo mode;
    enumerator->Reset();
    enumerator->Next(mode); // the Slovak voice
    measured.voice = mode.modeid;
    zov::chosenmode = mode;
    zov::voiceallowed = true;
    zov::startsapi4();

    mixerwatch mixer(device, loop);
    zov::speaktext("ahoj"); // warm up: the voice's data is read on first use
    for (int i = 0; i < rounds; ++i) {
        mixer.arm();
        zov::speaktext(shorttext);
        measured.onset.add(ms(mixer.markus(), mixer.soundus()));

        mixer.arm(400);
        zov::speaktext(longtext);
        // The wait ends at the stop; the silence is known once it has lasted.
        for (int wait = 0; wait < 200 && mixer.silenceus() == 0; ++wait)
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
        measured.silence.add(ms(mixer.stopus(), mixer.silenceus()));

        mixer.arm();
        zov::speakchar("a");
        measured.echo.add(ms(mixer.markus(), mixer.soundus()));
    }
    zov::releasespeech();
    return true;
}

} // namespace

int main() {
    anchorfigures anchor;
    const bool anchors = runanchors(anchor);

    zovtest::blockingloop loop; // the main thread's loop: engine threads post, waits block
    zov::openaldevice device;
    device.initialiseloopback(44100);
    zov::echotable[0] = {'a', echotext};
    // The layer as it was, keeping eSpeak NG's leading silence, is the onset's anchor.
    routinefigures untrimmed, ours;
    if (!measureroutines(loop, device, zov::makeuntrimmedespeakenum, untrimmed) ||
        !measureroutines(loop, device, zov::makeespeakenum, ours)) {
        std::fprintf(stderr, "bench_speechlatency: eSpeak NG could not start\n");
        return 1;
    }

    std::printf("Speech on eSpeak NG %s (voice %s), OpenAL loopback mixer rendered in ~1 ms blocks "
                "on the wall clock, %d rounds\n",
                espeak_Info(nullptr), ours.voice.c_str(), rounds);
    std::printf("key to silence (stopspeech during a long speaktext)\n");
    print("stopspeech to silence at the mixer", ours.silence, "target <= 10 ms");
    if (anchors) {
        print("anchor: plain espeak_Cancel on the same text", anchor.cancel, "(the call)");
        print("  ... until eSpeak NG stops synthesising", anchor.synthstop, "");
    }
    std::printf("speech onset\n");
    print("speaktext to first sound at the mixer", ours.onset, "target <= 2 ms");
    print("anchor: the same, leading silence kept", untrimmed.onset, "");
    if (anchors) {
        print("  espeak_Synth to its first samples", anchor.onset, "");
        print("  silence at the start of those samples", anchor.leading, "(audio, not time)");
    }
    std::printf("echo\n");
    print("speakchar of a typed key to first sound", ours.echo, "target <= 20 ms");
    print("  the same, leading silence kept", untrimmed.echo, "");
    if (anchors)
        print("anchor: espeak_Synth of the key's text", anchor.echo, "");
    if (!anchors)
        std::printf("(the eSpeak NG anchors could not be measured)\n");

    const auto rows = [&](const char* what, const figures& mine, const figures& theirs,
                          bool anchored, double medianlimitms, double maxlimitms) {
        const std::string figure = std::string(what) + " ms, " + std::to_string(rounds) + " rounds";
        zovbench::printatmost(figure + ", median", mine.median(), anchored ? theirs.median() : NAN,
                              2, medianlimitms);
        zovbench::printatmost(figure + ", max", mine.max(), anchored ? theirs.max() : NAN, 2,
                              maxlimitms);
    };
    rows("speech key to silence", ours.silence, anchor.cancel, anchors, 10, 10);
    // The onset's target is on its median; its worst case keeps the earlier target.
    rows("speech onset (anchor: leading silence kept)", ours.onset, untrimmed.onset, true, 2, 15);
    rows("speech echo of a typed key", ours.echo, anchor.echo, anchors, 20, 20);

    device.finalise();
    return 0;
}
