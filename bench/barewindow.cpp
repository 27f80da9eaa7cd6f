// The anchors of the start-up benchmark, started and timed the same way as the terminal
// (--startup-time):
//   bench_barewindow           a bare Qt Widgets window with one text control;
//   bench_barewindow --engines the same window after opening, plainly and one after the other on
//                              the main thread, what the terminal's creation steps open: the
//                              OpenAL Soft device and context, eSpeak NG with its voice data, and
//                              the sound bank sounds.dat of the current folder, each member read
//                              through libzip, decoded by libsndfile and put in an OpenAL buffer.
#include "app/startuptime.h"

#include <AL/al.h>
#include <AL/alc.h>
#include <QApplication>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <cstdio>
#include <cstring>
#include <espeak-ng/speak_lib.h>
#include <sndfile.h>
#include <string>
#include <vector>
#include <zip.h>

namespace {

// A WAV held in memory, as libsndfile's virtual I/O reads it.
struct memoryfile {
    const std::vector<char>* bytes;
    sf_count_t at = 0;
};

sf_count_t filelength(void* data) {
    return static_cast<sf_count_t>(static_cast<memoryfile*>(data)->bytes->size());
}
sf_count_t fileseek(sf_count_t offset, int whence, void* data) {
    auto* file = static_cast<memoryfile*>(data);
    const sf_count_t size = filelength(data);
    sf_count_t to = whence == SEEK_SET   ? offset
                    : whence == SEEK_CUR ? file->at + offset
                                         : size + offset;
    file->at = to < 0 ? 0 : to > size ? size : to;
    return file->at;
}
sf_count_t fileread(void* into, sf_count_t count, void* data) {
    auto* file = static_cast<memoryfile*>(data);
    const sf_count_t left = filelength(data) - file->at;
    const sf_count_t taken = count < left ? count : left;
    std::memcpy(into, file->bytes->data() + file->at, static_cast<size_t>(taken));
    file->at += taken;
    return taken;
}
sf_count_t filewrite(const void*, sf_count_t, void*) {
    return 0;
}
sf_count_t filetell(void* data) {
    return static_cast<memoryfile*>(data)->at;
}

bool openengines() {
    ALCdevice* device = alcOpenDevice(nullptr);
    ALCcontext* context = device ? alcCreateContext(device, nullptr) : nullptr;
    if (!context || !alcMakeContextCurrent(context)) {
        std::fprintf(stderr, "bench_barewindow: no OpenAL context\n");
        return false;
    }
    if (espeak_Initialize(AUDIO_OUTPUT_SYNCHRONOUS, 50, nullptr, 0) <= 0 ||
        espeak_ListVoices(nullptr) == nullptr) {
        std::fprintf(stderr, "bench_barewindow: eSpeak NG did not start\n");
        return false;
    }
    int fault = 0;
    zip_t* archive = zip_open("sounds.dat", ZIP_RDONLY, &fault);
    if (!archive) {
        std::fprintf(stderr, "bench_barewindow: sounds.dat cannot be opened\n");
        return false;
    }
    SF_VIRTUAL_IO io{filelength, fileseek, fileread, filewrite, filetell};
    const zip_int64_t members = zip_get_num_entries(archive, 0);
    int waves = 0;
    for (zip_int64_t i = 0; i < members; ++i) {
        zip_stat_t status;
        if (zip_stat_index(archive, static_cast<zip_uint64_t>(i), 0, &status) != 0)
            continue;
        std::vector<char> bytes(static_cast<size_t>(status.size));
        zip_file_t* member = zip_fopen_index(archive, static_cast<zip_uint64_t>(i), 0);
        if (!member)
            continue;
        const zip_int64_t read = zip_fread(member, bytes.data(), bytes.size());
        zip_fclose(member);
        if (read != static_cast<zip_int64_t>(bytes.size()))
            continue;
        memoryfile file{&bytes};
        SF_INFO info{};
        SNDFILE* sound = sf_open_virtual(&io, SFM_READ, &info, &file);
        if (!sound)
            continue;
        std::vector<short> samples(static_cast<size_t>(info.frames * info.channels));
        sf_readf_short(sound, samples.data(), info.frames);
        sf_close(sound);
        ALuint buffer = 0;
        alGenBuffers(1, &buffer);
        alBufferData(buffer, info.channels == 1 ? AL_FORMAT_MONO16 : AL_FORMAT_STEREO16,
                     samples.data(), static_cast<ALsizei>(samples.size() * sizeof(short)),
                     info.samplerate);
        ++waves;
    }
    zip_close(archive);
    if (waves == 0) {
        std::fprintf(stderr, "bench_barewindow: sounds.dat holds no wave\n");
        return false;
    }
    return true;
}

} // namespace

int main(int argc, char* argv[]) {
    QApplication application(argc, argv);
    if (QCoreApplication::arguments().contains(QStringLiteral("--engines")) && !openengines())
        return 1;
    QMainWindow window;
    window.setCentralWidget(new QPlainTextEdit(&window));
    reportwhenshown(window);
    window.show();
    return application.exec();
}
