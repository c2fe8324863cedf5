#include "platform/WindowToolkit.h"

#include <stdexcept>

#include "platform/HeadlessToolkit.h"
#include "platform/Platform.h"

namespace varnel {

StoredWindow::StoredWindow(const WindowSpec& form, WindowEvents& events) : spec_(form), events_(events) {
    states_[spec_.Name] = State{spec_.Caption, true};
    for (const auto& c : spec_.Controls) { states_[c.Name] = State{c.Caption, true}; }
    bounds_ = TwipsRect{0, 0, spec_.ClientWidth, spec_.ClientHeight};
}

StoredWindow::State& StoredWindow::StateOf(std::string_view control) {
    auto it = states_.find(control);
    if (it == states_.end()) {
        throw std::invalid_argument("window " + spec_.Name + " has no control " + std::string(control));
    }
    return it->second;
}

const StoredWindow::State& StoredWindow::StateOf(std::string_view control) const {
    return const_cast<StoredWindow*>(this)->StateOf(control);
}

const ControlSpec* StoredWindow::Control(std::string_view name) const {
    for (const auto& c : spec_.Controls) {
        if (c.Name == name) { return &c; }
    }
    return nullptr;
}

const ControlSpec* StoredWindow::EnabledButtonCaptioned(std::string_view caption) const {
    for (const auto& c : spec_.Controls) {
        if (c.Kind != ControlKind::Button) { continue; }
        // Looked at in place: a headless window asks this at every pump.
        const State& state = StateOf(c.Name);
        if (state.Enabled && state.Caption == caption) { return &c; }
    }
    return nullptr;
}

void StoredWindow::SetCaption(std::string_view control, const std::string& text) {
    StateOf(control).Caption = text;
    CaptionChanged(control, text);
}

std::string StoredWindow::Caption(std::string_view control) const { return StateOf(control).Caption; }

void StoredWindow::SetEnabled(std::string_view control, bool enabled) {
    StateOf(control).Enabled = enabled;
    EnabledChanged(control, enabled);
}

bool StoredWindow::Enabled(std::string_view control) const { return StateOf(control).Enabled; }

void StoredWindow::Move(int left, int top) {
    bounds_.Left = left;
    bounds_.Top = top;
    Moved();
}

void StoredWindow::LoadAndActivate() {
    loaded_ = true;
    LoadedChanged(true);
    events_.OnLoad();
    if (loaded_) {
        Activating();
        events_.OnActivate();
    }
}

bool StoredWindow::Press(std::string_view control) {
    const ControlSpec* c = Control(control);
    if (!loaded_ || c == nullptr || c->Kind != ControlKind::Button || !StateOf(control).Enabled) { return false; }
    events_.OnClick(c->Name);
    return true;
}

void StoredWindow::Unload() {
    if (!loaded_) { return; }
    loaded_ = false;
    LoadedChanged(false);
    // Last: the owner may release this window from its handler.
    events_.OnUnload();
}

WindowToolkit& ThisThreadToolkit() {
    auto& platform = ThisThreadPlatform();
    if (platform.Windows) { return *platform.Windows; }
    // A host without a screen: keep only the last window's record, without its log, so long sessions
    // stay small.
    thread_local HeadlessToolkit fallback{[] {
        HeadlessOptions options;
        options.MaxRecords = 1;
        options.KeepLog = false;
        return options;
    }()};
    return fallback;
}

}  // namespace varnel
