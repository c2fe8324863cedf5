#include "platform/HeadlessToolkit.h"

#include <algorithm>
#include <stdexcept>
#include <utility>

namespace varnel {

UserAction UserAction::PressAt(int pump, std::string control) {
    return UserAction{pump, Kind::Press, std::move(control), {}};
}

UserAction UserAction::CloseAt(int pump) { return UserAction{pump, Kind::Close, {}, {}}; }

UserAction UserAction::CallAt(int pump, std::function<void()> hook) {
    return UserAction{pump, Kind::Call, {}, std::move(hook)};
}

// One shown window: its script, its pump count, and whether its activation has returned (from
// then on the pumps are the modal loop's and the end behaviour applies).
struct HeadlessToolkit::Session {
    HeadlessWindow* Window = nullptr;
    std::shared_ptr<HeadlessWindowRecord> Record;
    std::vector<UserAction> Actions;
    std::size_t Next = 0;
    int Pumps = 0;
    bool Modal = false;
};

class HeadlessToolkit::HeadlessWindow : public StoredWindow {
public:
    HeadlessWindow(HeadlessToolkit& toolkit, const WindowSpec& form, WindowEvents& events,
                   std::shared_ptr<HeadlessWindowRecord> record)
        : StoredWindow(form, events), toolkit_(toolkit), record_(std::move(record)) {
        record_->Name = form.Name;
        record_->Bounds = Bounds();
        record_->Caption[form.Name] = form.Caption;
        record_->Enabled[form.Name] = true;
        for (const auto& c : form.Controls) {
            record_->Caption[c.Name] = c.Caption;
            record_->Enabled[c.Name] = true;
        }
    }

    void ShowModal() override {
        toolkit_.Begin(*this, record_);
        struct EndGuard {
            HeadlessToolkit& toolkit;
            HeadlessWindow& window;
            ~EndGuard() { toolkit.End(window); }
        } guard{toolkit_, *this};
        LoadAndActivate();
        toolkit_.sessions_.back()->Modal = true;
        while (Loaded()) { toolkit_.PumpMessages(); }
    }

    bool PressButton(const std::string& control) {
        Log("press " + control);
        if (Press(control)) { return true; }
        Log("ignored " + control);
        return false;
    }

    void Log(std::string line) {
        if (toolkit_.options_.KeepLog) { record_->Log.push_back(std::move(line)); }
    }
    [[nodiscard]] bool KeepsLog() const noexcept { return toolkit_.options_.KeepLog; }

protected:
    void CaptionChanged(std::string_view control, const std::string& text) override {
        if (!KeepsLog()) {
            const auto it = record_->Caption.find(control);
            if (it != record_->Caption.end()) {
                it->second = text;
                return;
            }
        }
        std::string name(control);
        if (KeepsLog()) {
            record_->Log.push_back(name + "=" + text);
            record_->Captions[name].push_back(text);
        }
        record_->Caption[name] = text;
    }
    void EnabledChanged(std::string_view control, bool enabled) override {
        std::string name(control);
        if (KeepsLog()) {
            record_->Log.push_back(name + ".Enabled=" + (enabled ? "1" : "0"));
            record_->EnabledStates[name].push_back(enabled);
        }
        record_->Enabled[name] = enabled;
    }
    void Moved() override {
        record_->Bounds = Bounds();
        Log("move " + std::to_string(Bounds().Left) + "," + std::to_string(Bounds().Top));
    }
    void LoadedChanged(bool loaded) override {
        record_->Loaded = loaded;
        Log(loaded ? "load" : "unload");
    }
    void Activating() override { Log("activate"); }

private:
    HeadlessToolkit& toolkit_;
    std::shared_ptr<HeadlessWindowRecord> record_;
};

HeadlessToolkit::HeadlessToolkit(HeadlessOptions options) : options_(std::move(options)) {}

HeadlessToolkit::~HeadlessToolkit() = default;

void HeadlessToolkit::Script(std::vector<UserAction> actions) {
    std::stable_sort(actions.begin(), actions.end(),
                     [](const UserAction& a, const UserAction& b) { return a.AtPump < b.AtPump; });
    scripts_.push_back(std::move(actions));
}

const HeadlessWindowRecord& HeadlessToolkit::Last() const {
    if (records_.empty()) { throw std::logic_error("no window was shown"); }
    return *records_.back();
}

std::unique_ptr<Window> HeadlessToolkit::CreateWindow(const WindowSpec& form, WindowEvents& events) {
    auto record = std::make_shared<HeadlessWindowRecord>();
    records_.push_back(record);
    if (options_.MaxRecords != 0 && records_.size() > options_.MaxRecords) { records_.pop_front(); }
    return std::make_unique<HeadlessWindow>(*this, form, events, std::move(record));
}

void HeadlessToolkit::Begin(HeadlessWindow& window, std::shared_ptr<HeadlessWindowRecord> record) {
    auto session = std::make_unique<Session>();
    session->Window = &window;
    session->Record = std::move(record);
    if (!scripts_.empty()) {
        session->Actions = std::move(scripts_.front());
        scripts_.pop_front();
    }
    sessions_.push_back(std::move(session));
}

void HeadlessToolkit::End(HeadlessWindow& window) {
    auto it = std::find_if(sessions_.begin(), sessions_.end(),
                           [&](const std::unique_ptr<Session>& s) { return s->Window == &window; });
    if (it != sessions_.end()) { sessions_.erase(it); }
}

void HeadlessToolkit::ApplyEndBehaviour(HeadlessWindow& window, HeadlessOptions::EndAction action) {
    using EndAction = HeadlessOptions::EndAction;
    const std::string& caption = action == EndAction::PressClose ? options_.CloseCaption : options_.CancelCaption;
    if (action != EndAction::CloseWindow) {
        if (const ControlSpec* button = window.EnabledButtonCaptioned(caption)) {
            window.PressButton(button->Name);
            return;
        }
    }
    window.Log("close");
    window.Unload();
}

void HeadlessToolkit::PumpMessages() {
    if (sessions_.empty()) { return; }
    // Held by pointer: handlers run from here may pump again (and show windows of their own).
    Session* s = sessions_.back().get();
    HeadlessWindow& window = *s->Window;
    const int pump = ++s->Pumps;
    s->Record->Pumps = pump;
    if (options_.KeepLog) { window.Log("pump " + std::to_string(pump)); }

    bool acted = false;
    while (s->Next < s->Actions.size() && s->Actions[s->Next].AtPump <= pump) {
        const UserAction action = s->Actions[s->Next++];
        acted = true;
        switch (action.What) {
        case UserAction::Kind::Press: window.PressButton(action.Control); break;
        case UserAction::Kind::Close:
            window.Log("close");
            window.Unload();
            break;
        case UserAction::Kind::Call:
            window.Log("call");
            if (action.Hook) { action.Hook(); }
            break;
        }
    }

    const bool scriptDone = s->Next >= s->Actions.size();
    if (!acted && scriptDone && window.Loaded()) {
        if (s->Modal) {
            const bool finished = window.EnabledButtonCaptioned(options_.CloseCaption) != nullptr;
            ApplyEndBehaviour(window, finished ? options_.WhenFinished : options_.WhenFailed);
        } else if (options_.ContinueWhenSuspended) {
            if (const ControlSpec* button = window.EnabledButtonCaptioned(options_.ContinueCaption)) {
                window.PressButton(button->Name);
            }
        }
    }
    if (window.Loaded() && pump >= options_.MaxPumps) {
        window.Log("pump limit");
        window.Unload();
    }
    if (OnPump) { OnPump(pump); }
}

}  // namespace varnel
