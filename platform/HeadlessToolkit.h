#pragma once
// A toolkit without a screen. The user is a script of actions delivered at chosen message pumps
// (counted from 1 for every window shown), plus an end behaviour for when the script has run out:
// a window offering an enabled "&Close" gets it pressed, otherwise its "&Cancel" (or it is closed
// by its frame). Everything a user would have seen is recorded for tests and logs.
#include <cstddef>
#include <deque>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "platform/WindowToolkit.h"

namespace varnel {

struct UserAction {
    enum class Kind { Press, Close, Call };
    int AtPump = 1;
    Kind What = Kind::Press;
    std::string Control;         // Press: the button
    std::function<void()> Hook;  // Call: runs inside that pump, as a host's message handler would

    static UserAction PressAt(int pump, std::string control);
    static UserAction CloseAt(int pump);  // by the window frame
    static UserAction CallAt(int pump, std::function<void()> hook);
};

struct HeadlessOptions {
    enum class EndAction { PressClose, PressCancel, CloseWindow };

    int ScreenWidth = 15360;  // 1024 x 768 pixels at 15 twips
    int ScreenHeight = 11520;
    // Script exhausted, window still open after its activation returned:
    EndAction WhenFinished = EndAction::PressClose;  // an enabled CloseCaption button is offered
    EndAction WhenFailed = EndAction::PressCancel;   // it is not
    // Script exhausted while a ContinueCaption button is offered (suspended): press it, so that an
    // unattended run cannot wait forever.
    bool ContinueWhenSuspended = true;
    std::string CloseCaption = "&Close";
    std::string CancelCaption = "&Cancel";
    std::string ContinueCaption = "&Continue";
    // A window still loaded after this many pumps of its session is closed by its frame.
    int MaxPumps = 1'000'000;
    // Records kept, newest last; 0 keeps all.
    std::size_t MaxRecords = 0;
    // Whether a record keeps its Log and every caption and enabled state set (Captions,
    // EnabledStates); without, only the last ones. A host that reads no log, such as a command-line
    // run, then spends nothing on it at each element's counter and pump.
    bool KeepLog = true;
};

// What one shown window went through.
struct HeadlessWindowRecord {
    std::string Name;
    TwipsRect Bounds;  // last bounds
    bool Loaded = false;
    int Pumps = 0;                 // pumps of its session
    std::vector<std::string> Log;  // "load", "activate", "pump 3", "press Command1", "lblCounter=1/2", ...
    std::map<std::string, std::vector<std::string>, std::less<>> Captions;  // every caption set, in order
    std::map<std::string, std::vector<bool>, std::less<>> EnabledStates;    // every enabled state set

    // The last caption / enabled state set (the design-time one when never set).
    std::map<std::string, std::string, std::less<>> Caption;
    std::map<std::string, bool, std::less<>> Enabled;
};

class HeadlessToolkit : public WindowToolkit {
public:
    explicit HeadlessToolkit(HeadlessOptions options = {});
    ~HeadlessToolkit() override;

    // The script of the next window shown (scripts are used one per window, in order).
    void Script(std::vector<UserAction> actions);
    // Called at every pump of a session with its number, after the script's actions of that pump.
    std::function<void(int pump)> OnPump;

    [[nodiscard]] const std::deque<std::shared_ptr<HeadlessWindowRecord>>& Records() const noexcept { return records_; }
    // The record of the window shown last; throws when none was shown.
    [[nodiscard]] const HeadlessWindowRecord& Last() const;
    [[nodiscard]] const HeadlessOptions& Options() const noexcept { return options_; }

    [[nodiscard]] std::unique_ptr<Window> CreateWindow(const WindowSpec& form, WindowEvents& events) override;
    void PumpMessages() override;
    [[nodiscard]] int ScreenWidth() const override { return options_.ScreenWidth; }
    [[nodiscard]] int ScreenHeight() const override { return options_.ScreenHeight; }

private:
    class HeadlessWindow;
    struct Session;

    void Begin(HeadlessWindow& window, std::shared_ptr<HeadlessWindowRecord> record);
    void End(HeadlessWindow& window);
    void ApplyEndBehaviour(HeadlessWindow& window, HeadlessOptions::EndAction action);

    HeadlessOptions options_;
    std::deque<std::vector<UserAction>> scripts_;
    std::deque<std::shared_ptr<HeadlessWindowRecord>> records_;
    std::vector<std::unique_ptr<Session>> sessions_;  // innermost last
};

}  // namespace varnel
