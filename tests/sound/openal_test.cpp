// The wave list on OpenAL's loopback device, driven through the runtime's SOUND, BEEP and click,
// checked by what a listener would hear in the rendered mix.
#include "runtime/services.h"
#include "sound/defaultbank.h"
#include "sound/openal/openaldevice.h"
#include "sound/openal/openalwaves.h"
#include "sound/signal.h"
#include "support/fakes.h"

#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <cmath>
#include <condition_variable>
#include <functional>
#include <mutex>
#include <numbers>
#include <numeric>
#include <thread>

using namespace soundtest;

namespace {

// The loopback device mixes at this rate and the measurements in signal.h are given it, so one
// millisecond of the mix is 44.1 frames.
constexpr int rate = 44100;

// Rounds to the nearest whole frame: 10 ms is 441 frames, and 5 ms is 220.5, which becomes 221.
// Rounding happens per call, so ten calls of 1 ms give 440 frames where one call of 10 ms gives
// 441; lengths compared exactly must be summed from the same pieces.
std::size_t frames(double ms) {
    return static_cast<std::size_t>(rate * ms / 1000 + 0.5);
}

// The tests run on a virtual clock: the host's loop moves nowms on, catchup() renders the time
// that has passed, and takecaptured() hands over the mix. The list is built on the device, so it
// is declared after it and destroyed before it.
class loopbacksound : public ::testing::Test {
  protected:
    zovtest::fakehost host;
    zov::openaldevice device;
    zov::openalwavelist list{device};
    long long renderedms = 0;

    // The sound settings are globals that outlive a test, so each test starts them afresh. The
    // previous wave set and duration are among them, because a SOUND with values out of range
    // falls back on them.
    void SetUp() override {
        device.initialiseloopback(rate);
        list.replace(zov::defaultsoundbank());
        zov::setmainwavelist(&list);
        zov::soundsallowed = true;
        zov::soundvolume = 0;
        zov::lastwaveset = 1;
        zov::lastduration = 1;
        // Whatever virtual time a wait lets pass is mixed, as a listener would hear it.
        host.loop.ondeliver = [this] { catchup(); };
    }

    // Renders only the time not yet mixed: with the clock at 250 ms and 240 ms rendered, it adds
    // frames(10), which is 441. The test for a later clock also keeps a negative difference from
    // being turned into a huge unsigned frame count.
    void catchup() {
        if (host.loop.nowms > renderedms)
            device.render(frames(static_cast<double>(host.loop.nowms - renderedms)));
        renderedms = host.loop.nowms;
    }

    // SOUND, returning what was heard while it lasted.
    samples sound(std::vector<double> values, double waveset, double duration) {
        // Frames left from earlier rendering are thrown away here, so the result holds this tone
        // alone and its length can be compared with the duration.
        device.takecaptured();
        zov::playtone(values, waveset, duration);
        return device.takecaptured();
    }

    // Renders on without moving the host's clock or renderedms, so the next wait is still mixed in
    // full. Called after a sound, it shows whether anything goes on playing.
    samples listen(double ms) {
        device.render(frames(ms));
        return device.takecaptured();
    }
};

TEST_F(loopbacksound, SoundPlaysEachValueAtItsFrequencyForItsDuration) {
    struct row {
        double value, hertz, durationms;
    };
    // A value that truncates to 0 counts as 2.
    for (const row r : {row{100, 100, 1000}, row{440, 440, 1000}, row{1000.9, 1000, 1000},
                        row{3000, 3000, 1000}, row{0, 2, 4000}, row{0.7, 2, 4000}}) {
        SCOPED_TRACE(r.value);
        const samples heard = sound({r.value}, 0, r.durationms);
        // The length is exact because playtone waits on the virtual clock, and the clock's steps
        // decide how much is mixed.
        ASSERT_EQ(heard.size(), frames(r.durationms));
        // The search must stay above zero: for the 2 Hz rows hertz - 5 would be -3, so it runs
        // from 1 to 7 Hz. Those rows also last 4 seconds, which gives 8 periods to measure instead
        // of 2.
        const double low = std::max(1.0, r.hertz - 5);
        // Half a hertz is narrow enough to tell truncation from rounding: 1000.9 has to be heard
        // as 1000, not as 1001.
        EXPECT_NEAR(dominantfrequency(heard, rate, low, r.hertz + 5), r.hertz, 0.5);
        EXPECT_EQ(peak(listen(50)), 0.0) << "stopped at the end";
    }
}

// The first 8 harmonics of 440 Hz, up to 3520 Hz, are compared with the table of each wave set as
// unit vectors, so loudness plays no part. Being nearest to its own table shows that no two sets
// are swapped; the limit on the distance shows that the match is a real one.
TEST_F(loopbacksound, SoundPlaysTheWaveSetAsked) {
    for (int set = 0; set < zov::wavesetcount; ++set) {
        SCOPED_TRACE(set);
        const samples heard = sound({440}, set, 500);
        const auto profile = timbre(heard, rate, 440, 8);
        int nearest = -1;
        double nearestdistance = 1e9;
        for (int candidate = 0; candidate < zov::wavesetcount; ++candidate) {
            const double d =
                distance(profile, unitvector(zov::wavesetharmonics(candidate), profile.size()));
            if (d < nearestdistance)
                nearestdistance = d, nearest = candidate;
        }
        EXPECT_EQ(nearest, set);
        EXPECT_LT(nearestdistance, 0.05);
    }
}

// The first call leaves wave set 7 and 300 ms behind as the previous values. The second asks for
// set 12 and duration -1, so equal lengths show the old duration and equal timbres the old set;
// the values from SetUp would give 1 ms of set 1.
TEST_F(loopbacksound, WaveSetAboveNineAndNegativeDurationReuseThePreviousSound) {
    const samples first = sound({440}, 7, 300);
    const samples again = sound({440}, 12, -1);
    ASSERT_EQ(again.size(), first.size());
    EXPECT_LT(distance(timbre(again, rate, 440, 8), timbre(first, rate, 440, 8)), 0.01);
}

TEST_F(loopbacksound, SoundPlaysAtTheVolumeAsked) {
    const double full = rms(sound({1000}, 3, 500));
    // The later levels are ratios to this one, so a silent reference would make them meaningless.
    ASSERT_GT(full, 0.1);
    for (const int millibels : {-100, -600, -2000, -4550}) {
        SCOPED_TRACE(millibels);
        zov::soundvolume = millibels;
        // The volume is in hundredths of a decibel: -600 is -6 dB, about half the amplitude, and
        // -2000 is -20 dB, a tenth of it.
        EXPECT_NEAR(decibels(rms(sound({1000}, 3, 500)) / full), millibels / 100.0, 0.1);
    }
    zov::soundvolume = -10000;
    // The lowest volume has to be true silence. Plain attenuation by 100 dB would still leave a
    // factor of 0.00001, which a float sample can hold.
    EXPECT_EQ(peak(sound({1000}, 3, 500)), 0.0);
}

TEST_F(loopbacksound, ChordSoundsEveryNoteAndAKeyEndsIt) {
    // A key going down ends the SOUND of duration 0, which has no timer.
    int deliveries = 0;
    // This replaces the handler from SetUp, so time is mixed by the number of deliveries and not
    // by the clock. The 50th delivery clears soundplaying, which is the only thing that ends this
    // tone.
    host.loop.ondeliver = [&] {
        device.render(frames(10));
        if (++deliveries == 50)
            zov::soundplaying = false;
    };
    const samples heard = sound({440, 660}, 5, 0);
    ASSERT_EQ(heard.size(), 50 * frames(10));
    // 660 Hz is no multiple of 440 Hz, so its strength can't come from the harmonics of the lower
    // note and proves that the second note sounds.
    const double low = magnitude(heard, rate, 440), high = magnitude(heard, rate, 660);
    EXPECT_GT(low, 0.1);
    EXPECT_GT(high, 0.1);
    EXPECT_EQ(peak(listen(50)), 0.0) << "every note stopped";
}

TEST_F(loopbacksound, BeepAndClicksPlayTheirWaveOnceAndWaitForIt) {
    struct row {
        const char* name;
        std::function<void()> play;
        int millibels;
        double tolerancedb; // clicks at half the mixing rate lose a little treble in resampling
    };
    for (const row& r :
         {row{"beep", [] { zov::beep(); }, 0, 0.05}, row{"beep", [] { zov::beep(); }, -600, 0.05},
          row{"click6", [] { zov::click(6); }, 0, 1},
          row{"click17", [] { zov::click(17.8); }, -1500, 1}}) {
        SCOPED_TRACE(std::string(r.name) + " at " + std::to_string(r.millibels));
        zov::soundvolume = r.millibels;
        // The wave is looked up by the name that the call should choose, which also checks that
        // click(17.8) truncates to click17.
        const zov::wavedata& wave = list.find(r.name).data();
        host.loop.sleeps.clear();
        device.takecaptured();
        r.play();
        const samples heard = device.takecaptured();
        // The wait sleeps through the wave's length, then looks every 10 ms, and ends at the first
        // look after the wave.
        const double lengthms = 1000.0 * wave.samples.size() / wave.samplerate;
        EXPECT_GE(heard.size(), frames(lengthms));
        EXPECT_LE(heard.size(), frames(lengthms + 10));
        ASSERT_FALSE(host.loop.sleeps.empty());
        EXPECT_EQ(host.loop.sleeps.front(), std::max(1, static_cast<int>(lengthms)));
        // The sleeps after the first have to be 10 ms each; when the first one was enough, both
        // vectors are empty.
        EXPECT_EQ(std::vector<int>(host.loop.sleeps.begin() + 1, host.loop.sleeps.end()),
                  std::vector<int>(host.loop.sleeps.size() - 1, 10));
        EXPECT_EQ(host.loop.deliveries, 0) << "no messages while a wave is waited for";
        // The level comes from the wave's own samples: the root of their mean square, over 32768
        // to bring 16-bit values to the mixer's scale of 1. The start value 0.0 makes the sum a
        // double, since an int would overflow after a few loud samples.
        const double expected =
            std::sqrt(std::inner_product(wave.samples.begin(), wave.samples.end(),
                                         wave.samples.begin(), 0.0) /
                      static_cast<double>(wave.samples.size())) /
            32768.0;
        // Only the wave's own length is measured, because up to 10 ms of silence after it would
        // lower the average.
        EXPECT_NEAR(decibels(rms(slice(heard, 0, frames(lengthms))) / expected),
                    r.millibels / 100.0, r.tolerancedb);
        EXPECT_EQ(peak(slice(heard, frames(lengthms) + 2, heard.size())), 0.0);
        EXPECT_EQ(peak(listen(100)), 0.0) << "played once";
    }
}

TEST_F(loopbacksound, NothingSoundsWhileSoundSignalsAreOff) {
    zov::soundsallowed = false;
    zov::playtone({440}, 1, 500);
    zov::beep();
    zov::click(6);
    // The clock has not moved, so the calls returned without waiting, even the tone of 500 ms.
    EXPECT_EQ(host.loop.nowms, 0);
    EXPECT_TRUE(device.takecaptured().empty());
    EXPECT_EQ(peak(listen(100)), 0.0);
}

TEST_F(loopbacksound, MissingWaveIsReportedByName) {
    struct row {
        std::function<void()> play;
        const char* message;
    };
    for (const row& r : {row{[] { zov::click(21); }, "Wave 'click21' not found"},
                         row{[] {
                                 // A chord takes one wave for each value, named by the note's
                                 // number and the wave set. The default bank has notes 1 to 4, so
                                 // the fifth value asks for note 5 of set 2.
                                 zov::playtone({440, 550, 660, 770, 880}, 2, 100);
                             },
                             "Wave 'snd52' not found"}}) {
        try {
            r.play();
            ADD_FAILURE() << "no error for " << r.message;
        } catch (const zov::error& e) {
            EXPECT_STREQ(e.what(), r.message);
        }
        EXPECT_EQ(peak(listen(50)), 0.0) << "the notes started before the error stop";
    }
    EXPECT_EQ(list.find("BEEP").name(), "beep") << "names match without regard to case";
}

class customwaves : public loopbacksound {
  protected:
    // A constant level: what copies add up to is read straight off the mix.
    zov::openalwave& level(int millisecondslong) {
        // A sample of 8192 out of 32768 is heard as 0.25, so two copies give 0.5 and three 0.75.
        // The wave has the mixing rate, so its length in frames is also its length in the mix.
        // Replacing the list drops the default bank for the rest of the test.
        list.replace({zov::wavedata{"level", rate,
                                    std::vector<std::int16_t>(frames(millisecondslong), 8192)}});
        return list.find("level");
    }
};

TEST_F(customwaves, OverlappingCopiesAddUp) {
    zov::openalwave& w = level(100);
    w.play(false);
    w.play(false);
    EXPECT_NEAR(listen(10).at(frames(5)), 0.5, 1e-4);
    w.play(false);
    EXPECT_NEAR(listen(10).at(frames(5)), 0.75, 1e-4);
}

TEST_F(customwaves, AFullSetOfCopiesRestartsTheOldest) {
    zov::openalwave& w = level(100);
    w.setmaxplayingcount(2);
    w.play(false); // copy A at 0 ms
    listen(20);
    w.play(false); // copy B at 20 ms
    listen(20);
    w.play(false); // A again at 40 ms: the sum stays at two copies
    // Index 0 is at 40 ms. Had the third play been dropped, A would have ended at 100 ms and the
    // level at 75 ms from here would be 0.25; had it added a copy, the level at 10 ms would be
    // 0.75.
    const samples heard = listen(200);
    EXPECT_NEAR(heard.at(frames(10)), 0.5, 1e-4);
    EXPECT_NEAR(heard.at(frames(75)), 0.5, 1e-4);  // B ends at 120 ms, 80 ms from here
    EXPECT_NEAR(heard.at(frames(85)), 0.25, 1e-4); // A alone until 140 ms
    EXPECT_EQ(heard.at(frames(105)), 0.0f);

    w.setmaxplayingcount(1);
    level(100).setmaxplayingcount(1);
    zov::openalwave& single = list.find("level");
    single.play(false);
    listen(50);
    single.play(false);
    const samples restarted = listen(120);
    EXPECT_NEAR(restarted.at(frames(10)), 0.25, 1e-4);
    // This is 145 ms after the first start, and the wave lasts 100 ms, so only a copy begun again
    // at 50 ms can still sound.
    EXPECT_NEAR(restarted.at(frames(95)), 0.25, 1e-4) << "restarted from its start";
    EXPECT_EQ(restarted.at(frames(105)), 0.0f);
}

TEST_F(customwaves, LoopedWaveRepeatsUntilStoppedAndAWaitForItReturns) {
    zov::openalwave& w = level(10);
    w.setlooped(true);
    w.play(true); // would never end: returns at once
    // At 95 ms the 10 ms wave is in its tenth round.
    EXPECT_NEAR(listen(100).at(frames(95)), 0.25, 1e-4);
    w.setlooped(false); // a change stops the playing copies
    EXPECT_EQ(peak(listen(10)), 0.0);
    w.setlooped(true);
    w.play(false);
    w.stop();
    EXPECT_EQ(peak(listen(10)), 0.0);
}

TEST_F(customwaves, RefusedRateIsIgnoredAndVolumeIsHeld) {
    zov::openalwave& w = level(100);
    w.setfrequency(22050);
    for (const int refused : {0, -1})
        w.setfrequency(refused);
    EXPECT_EQ(w.frequency(), 22050);
    w.setvolume(600);
    EXPECT_EQ(w.volume(), 0);
    w.setvolume(-20000);
    w.play(false);
    // At 22050 Hz the 4410 samples last 200 ms, so the silence in the first 20 ms comes from the
    // volume and not from the wave's end.
    EXPECT_EQ(peak(listen(20)), 0.0);
}

// The device is held by pointer so that the test can destroy it while the list still lives. In
// each state without an open device a waiting play has to return without sleeping, since no mixer
// would ever bring the wave to its end.
TEST(openalwithoutdevice, WavesDoNothingUntilTheDeviceIsInitialisedAndAfterItCloses) {
    zovtest::fakehost host;
    auto device = std::make_unique<zov::openaldevice>();
    zov::openalwavelist list(*device);
    list.replace(zov::defaultsoundbank());
    EXPECT_FALSE(device->initialised());
    list.find("beep").play(true);
    list.find("beep").stop();
    EXPECT_TRUE(host.loop.sleeps.empty());

    device->initialiseloopback(rate);
    list.find("snd10").play(false);
    device->render(frames(10));
    EXPECT_GT(peak(device->takecaptured()), 0.1) << "prepared once the device is open";

    device->finalise();
    list.find("beep").play(true);
    EXPECT_TRUE(host.loop.sleeps.empty());
    device->initialiseloopback(rate);
    list.find("click1").play(false);
    device->render(frames(10));
    EXPECT_GT(peak(device->takecaptured()), 0.01) << "works again on a reopened device";

    device.reset(); // freed before its list: the list goes silent
    list.find("beep").play(true);
    list.find("beep").stop();
}

// Records a stream's reports, which come from its own thread.
struct streamreports {
    // Guards events, which the stream's thread adds to while the test's thread reads.
    std::mutex mutex;
    std::condition_variable changed;
    std::vector<std::string> events;

    // Has to be called before the first write, or an early start report could be missed.
    void attach(zov::pcmstream& stream) {
        stream.onstart = [this] { add("start"); };
        stream.onstop = [this] { add("stop"); };
    }
    void add(std::string e) {
        std::lock_guard lock(mutex);
        events.push_back(std::move(e));
        changed.notify_all();
    }
    // Waits up to two seconds for `count` reports in all.
    std::vector<std::string> waitfor(std::size_t count) {
        // Gives back whatever has arrived when time runs out, so a missing report fails the
        // comparison instead of hanging the test. The count runs from the first report ever made,
        // so a second start and stop are waited for with 4.
        std::unique_lock lock(mutex);
        changed.wait_for(lock, std::chrono::seconds(2), [&] { return events.size() >= count; });
        return events;
    }
    // Does not wait, which suits a check that nothing has been reported.
    std::vector<std::string> now() {
        std::lock_guard lock(mutex);
        return events;
    }
};

// The amplitude of 16000 is 0.49 of full scale, an RMS level of about 0.35; the tests' limit of
// 0.3 lies just below it.
std::vector<std::int16_t> sine(double hertz, int samplerate, double ms) {
    std::vector<std::int16_t> s(static_cast<std::size_t>(samplerate * ms / 1000));
    for (std::size_t i = 0; i < s.size(); ++i)
        s[i] = static_cast<std::int16_t>(
            std::lround(16000 * std::sin(2 * std::numbers::pi * hertz * i / samplerate)));
    return s;
}

using strings = std::vector<std::string>;

class streaming : public ::testing::Test {
  protected:
    zov::openaldevice device;
    std::unique_ptr<zov::pcmstream> stream;
    streamreports reports;

    void SetUp() override {
        device.initialiseloopback(rate);
        stream = device.makestream(22050);
        reports.attach(*stream);
    }
    samples listen(double ms) {
        device.render(frames(ms));
        return device.takecaptured();
    }
};

TEST_F(streaming, StartsWhenTheFirstSamplePlaysAndStopsAfterTheLast) {
    // Written in pieces, as a synthesiser hands them over.
    const auto speech = sine(1000, 22050, 300);
    // Each piece is about 50 ms. The 6615 samples make six pieces of 1102 and a last one of 3,
    // which the minimum keeps inside the buffer.
    for (std::size_t at = 0; at < speech.size(); at += 1102)
        stream->write(speech.data() + at, std::min<std::size_t>(1102, speech.size() - at));
    EXPECT_TRUE(stream->playing());
    // A real sleep, to give the stream's own thread time to send a start report too early.
    std::this_thread::sleep_for(std::chrono::milliseconds(30));
    EXPECT_EQ(reports.now(), strings{}) << "nothing has been mixed yet";

    samples heard = listen(10);
    EXPECT_EQ(reports.waitfor(1), strings{"start"});
    // With the block before the loop this makes 300 ms, exactly the length of the speech, so the
    // stream counts as playing up to the last block.
    for (int block = 0; block < 29; ++block) {
        const samples more = listen(10);
        heard.insert(heard.end(), more.begin(), more.end());
        EXPECT_TRUE(stream->playing());
    }
    EXPECT_NEAR(dominantfrequency(heard, rate, 990, 1010), 1000, 0.5);
    // Measured block by block, since a short gap between two pieces would hardly show in the level
    // of the whole.
    for (std::size_t at = 0; at + frames(10) <= heard.size(); at += frames(10))
        EXPECT_GT(rms(slice(heard, at, frames(10))), 0.3) << "no gap at " << at;
    listen(20);
    EXPECT_EQ(reports.waitfor(2), (strings{"start", "stop"}));
    EXPECT_FALSE(stream->playing());
}

TEST_F(streaming, ResetIsSilentAtOnceAndReportsTheStop) {
    const auto speech = sine(500, 22050, 1000);
    stream->write(speech.data(), speech.size());
    EXPECT_GT(rms(listen(100)), 0.3);
    ASSERT_EQ(reports.waitfor(1), strings{"start"});
    stream->reset();
    EXPECT_FALSE(stream->playing());
    // About 900 ms of samples were still waiting, and none of them may be heard.
    EXPECT_EQ(peak(listen(10)), 0.0);
    EXPECT_EQ(reports.waitfor(2), (strings{"start", "stop"}));

    // It plays again after a reset, from the new samples only.
    stream->write(speech.data(), 2205);
    EXPECT_GT(rms(listen(100)), 0.1);
    // The second write is 2205 samples, 100 ms, so the block just rendered reaches its end.
    // Samples left over from before the reset would hold back this stop.
    EXPECT_EQ(reports.waitfor(4), (strings{"start", "stop", "start", "stop"}));
}

TEST(streamwithoutdevice, EndsAtOnceSoThatNobodyWaitsForEver) {
    zov::openaldevice device;
    auto stream = device.makestream(22050);
    streamreports reports;
    reports.attach(*stream);
    const auto speech = sine(500, 22050, 1000);
    stream->write(speech.data(), speech.size());
    // Nothing is rendered here and a whole second was written, so both reports come from the write
    // itself.
    EXPECT_EQ(reports.waitfor(2), (strings{"start", "stop"}));
    EXPECT_FALSE(stream->playing());
}

} // namespace
