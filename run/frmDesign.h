#pragma once
// The progress window inside which a design run happens. RunDesign shows it modally; its first
// activation runs WallDesign; while the run pumps messages the user can suspend, continue or
// cancel; at the end it stays open until the user closes it.
#include <cstdint>
#include <memory>
#include <string>

#include "platform/WindowToolkit.h"

namespace varnel {

class frmDesign : public WindowEvents, public std::enable_shared_from_this<frmDesign> {
public:
    // A handle on one control of the window, by name.
    class ControlRef {
    public:
        ControlRef(frmDesign& form, const char* name) : form_(form), name_(name) {}
        [[nodiscard]] std::string Caption() const { return form_.window_->Caption(name_); }
        void SetCaption(const std::string& text) { form_.window_->SetCaption(name_, text); }
        [[nodiscard]] bool Enabled() const { return form_.window_->Enabled(name_); }
        void SetEnabled(bool enabled) { form_.window_->SetEnabled(name_, enabled); }
        [[nodiscard]] const char* Name() const noexcept { return name_; }

    private:
        frmDesign& form_;
        const char* name_;
    };

    // The window is created (not yet loaded) with the thread's toolkit unless one is given.
    frmDesign();
    explicit frmDesign(WindowToolkit& toolkit);
    ~frmDesign() override;
    frmDesign(const frmDesign&) = delete;
    frmDesign& operator=(const frmDesign&) = delete;

    // Shows the window modally: returns once it has unloaded.
    void Show();
    void Unload();
    [[nodiscard]] bool Loaded() const;
    [[nodiscard]] Window& Form() noexcept { return *window_; }

    // The layout of the window.
    [[nodiscard]] static WindowSpec Layout();

    ControlRef Frame1{*this, "Frame1"};
    ControlRef Label1{*this, "Label1"};
    ControlRef lblStatus{*this, "lblStatus"};
    ControlRef lblCounter{*this, "lblCounter"};
    ControlRef Command2{*this, "Command2"};
    ControlRef Command1{*this, "Command1"};

    // Event handlers. Each carries on past a failure of one of its own statements.
    void Form_Load();
    void Form_Activate();
    void Command1_Click();
    void Command2_Click();
    void Form_Unload();

private:
    void OnLoad() override { Form_Load(); }
    void OnActivate() override { Form_Activate(); }
    void OnClick(const std::string& control) override;
    void OnUnload() override { Form_Unload(); }

    std::shared_ptr<WindowToolkit> keepToolkit_;
    WindowToolkit& toolkit_;
    std::unique_ptr<Window> window_;
    uint8_t activated_ = 0;  // the run starts on the first activation only
};

// Pumps the thread's pending window messages once. Floating-point fault flags raised by the work
// in progress survive whatever the handlers run from here do.
void PumpMessages();

}  // namespace varnel
