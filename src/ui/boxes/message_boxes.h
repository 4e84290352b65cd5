#pragma once

#include <functional>
#include <vector>

#include <QString>

class QWidget;

namespace velmaro {

// Every message the program shows goes through here, so tests can record them
// instead of opening real modal boxes. Boxes have one OK button and the caption
// "Velmaro".
class MessageBoxes {
public:
    virtual ~MessageBoxes() = default;
    virtual void ShowMessage(const QString& text) = 0;
    virtual void ShowError(const QString& text) = 0;
    // The program is ending: no box is shown from now on.
    virtual void EndShowing() = 0;
};

// Real boxes: each waits for its OK before the code that opened it goes on, and
// blocks no window meanwhile.
class QtMessageBoxes : public MessageBoxes {
public:
    // The program's windows a box may belong above, the first shown one winning over
    // the rest; the application gives them once it has made them.
    void SetProgramWindows(std::function<std::vector<QWidget*>()> windows) {
        programWindows_ = std::move(windows);
    }

    void ShowMessage(const QString& text) override;
    void ShowError(const QString& text) override;

    void EndShowing() override { ended_ = true; }

private:
    void Show(int icon, const QString& text);
    QWidget* WindowToStayAbove() const;

    std::function<std::vector<QWidget*>()> programWindows_;
    bool ended_ = false;
};

}  // namespace velmaro
