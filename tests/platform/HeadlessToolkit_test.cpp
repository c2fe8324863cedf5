#include "platform/HeadlessToolkit.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace varnel {
namespace {

// A two-button window whose owner reacts like a small dialog: "Go" turns into "&Close" and
// disables itself when pressed with a caption of "Fail"; "&Close" and "&Cancel" unload.
class Dialog : public WindowEvents {
public:
    explicit Dialog(HeadlessToolkit& toolkit) : toolkit_(toolkit) {
        WindowSpec form;
        form.Name = "dlg";
        form.Caption = "Dialog";
        form.ClientWidth = 3000;
        form.ClientHeight = 2000;
        form.Controls = {{"lbl", ControlKind::Label, "", {0, 0, 100, 100}, 0, ""},
                         {"Ok", ControlKind::Button, "&Run", {0, 0, 100, 100}, 1, ""},
                         {"No", ControlKind::Button, "&Cancel", {0, 0, 100, 100}, 2, ""}};
        window = toolkit_.CreateWindow(form, *this);
    }

    void OnLoad() override { events.push_back("load"); }
    // The activation does the "work": it pumps as often as asked, then offers the end state.
    void OnActivate() override {
        events.push_back("activate");
        for (int i = 0; i < workPumps && window->Loaded(); ++i) {
            window->SetCaption("lbl", std::to_string(i + 1));
            toolkit_.PumpMessages();
        }
        if (window->Loaded()) {
            window->SetCaption("Ok", finishCaption);
            window->SetEnabled("Ok", finishEnabled);
        }
    }
    void OnClick(const std::string& control) override {
        events.push_back("click " + control);
        const std::string caption = window->Caption(control);
        if (caption == "&Close" || caption == "&Cancel") { window->Unload(); }
        if (caption == "&Continue") { window->SetCaption(control, "&Pause"); }
    }
    void OnUnload() override { events.push_back("unload"); }

    int workPumps = 0;
    std::string finishCaption = "&Close";
    bool finishEnabled = true;
    std::vector<std::string> events;
    std::unique_ptr<Window> window;

private:
    HeadlessToolkit& toolkit_;
};

TEST(HeadlessToolkit, DeliversScriptedActionsAtTheirPumpCountedPerWindow) {
    HeadlessToolkit toolkit;
    toolkit.Script({UserAction::PressAt(2, "Ok")});
    toolkit.Script({UserAction::PressAt(1, "No")});
    std::vector<int> pumps;
    toolkit.OnPump = [&](int pump) { pumps.push_back(pump); };

    Dialog first(toolkit);
    first.workPumps = 3;
    first.window->ShowModal();
    // Pressed at pump 2 while "Ok" still reads "&Run" (nothing happens), then the end behaviour
    // presses "&Close" at pump 4, after the work's three pumps.
    EXPECT_EQ(first.events, (std::vector<std::string>{"load", "activate", "click Ok", "click Ok", "unload"}));
    EXPECT_EQ(pumps, (std::vector<int>{1, 2, 3, 4}));
    EXPECT_EQ(toolkit.Last().Captions.at("lbl"), (std::vector<std::string>{"1", "2", "3"}));

    pumps.clear();
    Dialog second(toolkit);
    second.window->ShowModal();
    EXPECT_EQ(second.events, (std::vector<std::string>{"load", "activate", "click No", "unload"}));
    EXPECT_EQ(pumps, (std::vector<int>{1}));
    EXPECT_FALSE(toolkit.Last().Loaded);
    EXPECT_EQ(toolkit.Records().size(), 2u);
}

TEST(HeadlessToolkit, NeverPressesADisabledButton) {
    HeadlessToolkit toolkit;
    toolkit.Script({UserAction::PressAt(1, "Ok"), UserAction::PressAt(2, "No")});
    Dialog dialog(toolkit);
    dialog.window->SetEnabled("Ok", false);
    dialog.workPumps = 1;
    dialog.window->ShowModal();
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"load", "activate", "click No", "unload"}));
    const auto& log = toolkit.Last().Log;
    EXPECT_NE(std::find(log.begin(), log.end(), "ignored Ok"), log.end());
}

struct EndCase {
    const char* what;
    std::string finishCaption;
    bool finishEnabled;
    HeadlessOptions::EndAction whenFinished;
    HeadlessOptions::EndAction whenFailed;
    std::vector<std::string> events;
};

TEST(HeadlessToolkit, EndsAWindowLeftOpenByItsEndBehaviour) {
    using A = HeadlessOptions::EndAction;
    // clang-format off
    const std::vector<EndCase> cases = {
        {"finished: presses &Close", "&Close", true, A::PressClose, A::PressCancel,
         {"load", "activate", "click Ok", "unload"}},
        {"finished, told to cancel", "&Close", true, A::PressCancel, A::PressCancel,
         {"load", "activate", "click No", "unload"}},
        {"finished, told to close the frame", "&Close", true, A::CloseWindow, A::PressCancel,
         {"load", "activate", "unload"}},
        {"failed: &Close disabled, presses &Cancel", "&Close", false, A::PressClose, A::PressCancel,
         {"load", "activate", "click No", "unload"}},
        {"failed, told to close the frame", "Close", false, A::PressClose, A::CloseWindow,
         {"load", "activate", "unload"}},
    };
    // clang-format on
    for (const auto& c : cases) {
        HeadlessOptions options;
        options.WhenFinished = c.whenFinished;
        options.WhenFailed = c.whenFailed;
        HeadlessToolkit toolkit(options);
        Dialog dialog(toolkit);
        dialog.finishCaption = c.finishCaption;
        dialog.finishEnabled = c.finishEnabled;
        dialog.window->ShowModal();
        EXPECT_EQ(dialog.events, c.events) << c.what;
        EXPECT_FALSE(dialog.window->Loaded()) << c.what;
    }
}

TEST(HeadlessToolkit, ClosesByTheFrameWhenNothingCanBePressed) {
    HeadlessToolkit toolkit;
    Dialog dialog(toolkit);
    dialog.finishCaption = "Close";
    dialog.finishEnabled = false;
    dialog.window->SetEnabled("No", false);
    dialog.window->ShowModal();
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"load", "activate", "unload"}));
}

TEST(HeadlessToolkit, PressesContinueOnlyOnceTheScriptHasRunOut) {
    for (const bool allowed : {true, false}) {
        HeadlessOptions options;
        options.ContinueWhenSuspended = allowed;
        options.MaxPumps = 50;
        HeadlessToolkit toolkit(options);
        toolkit.Script({UserAction::PressAt(3, "No")});
        Dialog dialog(toolkit);
        dialog.window->SetCaption("Ok", "&Continue");
        dialog.workPumps = 5;
        dialog.window->ShowModal();
        // Pumps 1 and 2 keep the "&Continue" untouched while the script still holds an action.
        const std::vector<std::string> expected = {"load", "activate", "click No", "unload"};
        EXPECT_EQ(dialog.events, expected) << allowed;
    }
}

TEST(HeadlessToolkit, AutomaticContinueAndPumpLimit) {
    HeadlessOptions options;
    options.MaxPumps = 10;
    options.ContinueWhenSuspended = true;
    HeadlessToolkit toolkit(options);
    Dialog dialog(toolkit);
    dialog.window->SetCaption("Ok", "&Continue");
    dialog.workPumps = 2;
    dialog.finishCaption = "&Stuck";
    dialog.window->SetEnabled("No", false);
    dialog.window->ShowModal();
    EXPECT_EQ(dialog.events, (std::vector<std::string>{"load", "activate", "click Ok", "unload"}));

    // A window nobody can end is closed by its frame after the pump limit.
    HeadlessOptions stuck = options;
    stuck.WhenFinished = HeadlessOptions::EndAction::PressClose;
    stuck.WhenFailed = HeadlessOptions::EndAction::PressCancel;
    HeadlessToolkit toolkit2(stuck);
    Dialog endless(toolkit2);
    endless.workPumps = 100;
    endless.window->ShowModal();
    EXPECT_EQ(toolkit2.Last().Pumps, 10);
    EXPECT_FALSE(endless.window->Loaded());
}

TEST(HeadlessToolkit, RecordsCaptionsEnabledStatesAndBounds) {
    HeadlessOptions options;
    options.MaxRecords = 1;
    HeadlessToolkit toolkit(options);
    { Dialog older(toolkit); }
    Dialog dialog(toolkit);
    dialog.window->Move(10, 20);
    dialog.window->SetEnabled("No", false);
    dialog.window->SetEnabled("No", true);
    dialog.window->ShowModal();
    ASSERT_EQ(toolkit.Records().size(), 1u);
    const auto& r = toolkit.Last();
    EXPECT_EQ(r.Name, "dlg");
    EXPECT_EQ(r.Bounds.Left, 10);
    EXPECT_EQ(r.Bounds.Top, 20);
    EXPECT_EQ(r.Bounds.Width, 3000);
    EXPECT_EQ(r.EnabledStates.at("No"), (std::vector<bool>{false, true}));
    EXPECT_EQ(r.Caption.at("dlg"), "Dialog");
    EXPECT_EQ(r.Caption.at("Ok"), "&Close");
    EXPECT_THROW(dialog.window->SetCaption("missing", "x"), std::invalid_argument);
}

// Without the log a window goes through the same script alike: the same presses, pumps, last
// captions and enabled states; only the histories stay empty.
TEST(HeadlessToolkit, WithoutTheLogKeepsTheLastStateAndActsAlike) {
    const auto run = [](bool keepLog) {
        HeadlessOptions options;
        options.KeepLog = keepLog;
        HeadlessToolkit toolkit(options);
        toolkit.Script({UserAction::PressAt(2, "Ok"), UserAction::PressAt(3, "No")});
        Dialog dialog(toolkit);
        dialog.workPumps = 5;
        dialog.finishCaption = "Fail";
        dialog.finishEnabled = false;
        dialog.window->SetEnabled("No", false);
        dialog.window->SetEnabled("No", true);
        dialog.window->ShowModal();
        return std::make_pair(dialog.events, toolkit.Last());
    };
    const auto [kept, withLog] = run(true);
    const auto [events, without] = run(false);
    EXPECT_EQ(events, kept);
    EXPECT_EQ(without.Pumps, withLog.Pumps);
    EXPECT_EQ(without.Caption, withLog.Caption);
    EXPECT_EQ(without.Enabled, withLog.Enabled);
    EXPECT_EQ(without.Loaded, withLog.Loaded);
    EXPECT_FALSE(withLog.Log.empty());
    EXPECT_FALSE(withLog.Captions.empty());
    EXPECT_TRUE(without.Log.empty());
    EXPECT_TRUE(without.Captions.empty());
    EXPECT_TRUE(without.EnabledStates.empty());
}

TEST(HeadlessToolkit, CallsHooksInsideTheirPump) {
    HeadlessToolkit toolkit;
    int seenAt = 0;
    Dialog dialog(toolkit);
    toolkit.Script({UserAction::CallAt(2, [&] { seenAt = toolkit.Last().Pumps; }), UserAction::CloseAt(3)});
    dialog.workPumps = 5;
    dialog.window->ShowModal();
    EXPECT_EQ(seenAt, 2);
    EXPECT_EQ(toolkit.Last().Captions.at("lbl"), (std::vector<std::string>{"1", "2", "3"}));
}

}  // namespace
}  // namespace varnel
