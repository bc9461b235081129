// SPDX-License-Identifier: GPL-3.0-or-later
// The system MIDI service's choices that need no MIDI system.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <future>
#include <thread>

#include "midi/MidiPort.h"
#include "midi/SystemMidiService.h"

using namespace zelk;

namespace {

// Each channel-message kind is checked at both ends of its channel range. Only statuses 0x80 to
// 0xEF give a length: 2 for program change and channel pressure (0xC0 to 0xDF), 3 for the rest.
// Data bytes, system statuses, 0x100 and -1 all give 0.
TEST(ShortMsgLength, ChannelMessagesOnly) {
    const struct {
        int status, length;
    } table[] = {{0x00, 0}, {0x7F, 0}, {0x80, 3}, {0x9F, 3}, {0xA0, 3}, {0xBF, 3}, {0xC0, 2}, {0xCF, 2},  {0xD0, 2},
                 {0xDF, 2}, {0xE0, 3}, {0xEF, 3}, {0xF0, 0}, {0xF2, 0}, {0xF8, 0}, {0xFF, 0}, {0x100, 0}, {-1, 0}};
    for (const auto& row : table) EXPECT_EQ(shortMsgLength(row.status), row.length) << std::hex << row.status;
}

// Sets ZELK_MIDI_API for one scope, or clears it when given null, and always clears it on leaving
// the scope, so no row or test passes its value on to the next.
struct EnvGuard {
    explicit EnvGuard(const char* value) {
        if (value)
            ::setenv("ZELK_MIDI_API", value, 1);
        else
            ::unsetenv("ZELK_MIDI_API");
    }
    ~EnvGuard() { ::unsetenv("ZELK_MIDI_API"); }
};

// The rows show that the value ignores case and surrounding spaces ("JACK", " jack "), that unset
// and empty both give Auto, and that an unknown name gives Invalid rather than Auto.
TEST(SystemMidiService, SystemFromEnvironment) {
    const struct {
        const char* value;
        MidiSystem system;
    } table[] = {{nullptr, MidiSystem::Auto}, {"", MidiSystem::Auto},       {"alsa", MidiSystem::Alsa},
                 {"JACK", MidiSystem::Jack},  {" jack ", MidiSystem::Jack}, {"coremidi", MidiSystem::Invalid}};
    for (const auto& row : table) {
        EnvGuard env(row.value);
        EXPECT_EQ(SystemMidiService::systemFromEnvironment(), row.system) << (row.value ? row.value : "(unset)");
    }
}

// With an unknown name the service lists nothing and open returns kMidiNoSystem. Its error text
// quotes the name and gives the accepted values.
TEST(SystemMidiService, UnknownSystemNameListsNothingAndSaysWhatToSet) {
    EnvGuard env("coremidi");
    auto service = makeSystemMidiService();
    EXPECT_EQ(service->outCount(), 0);
    EXPECT_EQ(service->inCount(), 0);
    MidiService::Handle h = 0;
    const int rc = service->open(h, 0);
    EXPECT_EQ(rc, kMidiNoSystem);
    const std::string text = service->errorText(rc);
    EXPECT_NE(text.find("\"coremidi\""), std::string::npos) << text;
    EXPECT_NE(text.find("alsa or jack"), std::string::npos) << text;
}

// Skipped where the sequencer device exists, because Alsa would then find a system. Stderr is
// captured to show that the failed attempt prints nothing.
TEST(SystemMidiService, ForcedAlsaWithoutTheSequencerIsNoSystemAndPrintsNothing) {
    if (std::filesystem::exists("/dev/snd/seq")) GTEST_SKIP() << "this machine has the ALSA sequencer";
    testing::internal::CaptureStderr();
    SystemMidiService service(MidiSystem::Alsa);
    EXPECT_EQ(service.outCount(), 0);
    MidiService::Handle h = 0;
    EXPECT_EQ(service.open(h, 0), kMidiNoSystem);
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "");
    EXPECT_NE(service.errorText(kMidiNoSystem).find("ALSA"), std::string::npos);
}

// Handle 7 was never opened, so send, reset and close each return kMidiNotOpen.
TEST(SystemMidiService, OperationsOnAHandleThatIsNotOpenFail) {
    SystemMidiService service(MidiSystem::Invalid, "x");
    EXPECT_EQ(service.sendShortMessage(7, packShortMsg(0x90, 60, 100)), kMidiNotOpen);
    EXPECT_EQ(service.reset(7), kMidiNotOpen);
    EXPECT_EQ(service.close(7), kMidiNotOpen);
}

// A 500-character system name makes any text that quotes it too long. The loop also covers one
// code past kMidiBadInputId, so an unknown code still needs a non-empty text of at most 255
// characters.
TEST(SystemMidiService, EveryErrorTextFitsTheMessageBox) {
    SystemMidiService service(MidiSystem::Invalid, std::string(500, 'v'));
    for (int code = kMidiNoSystem; code <= kMidiBadInputId + 1; ++code) {
        const std::string text = service.errorText(code);
        EXPECT_FALSE(text.empty()) << code;
        EXPECT_LE(text.size(), 255u) << code << ": " << text;
    }
}

// A service told that its warm-up is to come is not ready, and calls no ready handler, until
// the warm-up has run: on its own thread after prepare(), or on the caller's when a call needs
// the system first. The handler runs once; one forgotten never runs.
TEST(SystemMidiService, ReadyOnlyOnceTheWarmUpHasRun) {
    {
        // Without prepareLater the service is ready from construction, and whenReady calls the
        // handler at once on the caller's thread.
        SystemMidiService service(MidiSystem::Invalid, "x");
        EXPECT_TRUE(service.ready());
        int told = 0;
        service.whenReady([&] { ++told; });
        EXPECT_EQ(told, 1);  // ready already: at once
    }
    {
        SystemMidiService service(MidiSystem::Invalid, "x");
        service.prepareLater();
        EXPECT_FALSE(service.ready());
        std::atomic<int> told{0};
        service.whenReady([&] { ++told; });
        EXPECT_EQ(told, 0);
        EXPECT_EQ(service.outCount(), 0);  // needs the system: the warm-up runs here
        EXPECT_TRUE(service.ready());
        EXPECT_EQ(told, 1);
        // The warm-up has already run inside outCount, so this prepare and the inCount after it do
        // not call the handler again.
        service.prepare();
        EXPECT_EQ(service.inCount(), 0);
        EXPECT_EQ(told, 1);
    }
    {
        SystemMidiService service(MidiSystem::Invalid, "x");
        service.prepareLater();
        // The promise carries the handler's thread id out. After waiting up to 10 seconds, the
        // test checks that this id differs from the test's own thread, so prepare ran the warm-up
        // elsewhere.
        std::promise<std::thread::id> told;
        service.whenReady([&] { told.set_value(std::this_thread::get_id()); });
        service.prepare();
        auto heard = told.get_future();
        ASSERT_EQ(heard.wait_for(std::chrono::seconds(10)), std::future_status::ready);
        EXPECT_NE(heard.get(), std::this_thread::get_id());
        (void)service.outCount();
        EXPECT_TRUE(service.ready());
    }
    {
        SystemMidiService service(MidiSystem::Invalid, "x");
        service.prepareLater();
        bool told = false;
        service.whenReady([&] { told = true; });
        // An empty handler replaces the first one, so the warm-up that outCount triggers calls
        // nothing.
        service.whenReady({});
        (void)service.outCount();
        EXPECT_FALSE(told);
    }
}

}  // namespace
