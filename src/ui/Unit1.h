#pragma once

#include <cstdint>
#include <filesystem>
#include <functional>

#include <QDialog>

#include "settings/settings.h"
#include "ui/message_boxes.h"

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QRadioButton;
class QTabWidget;

namespace velmaro {

struct SettingsDialogServices {
    std::filesystem::path settingsFile;
    std::filesystem::path settingsDefaults;  // read while settingsFile is missing
    std::filesystem::path cityListFile;
    MessageBoxes& boxes;
    std::function<void()> refresh;  // the refresh cycle, run after OK has saved
};

// The settings dialog: the station, a direct or proxied connection, and start with
// the system. Made once at start-up and only shown and hidden afterwards.
class TForm1 : public QDialog {
    Q_OBJECT

public:
    explicit TForm1(SettingsDialogServices services);

    void FormCreate();
    void RadioButton1Click();
    void RadioButton2Click();
    void CheckBox1Click();
    void Button1Click();
    void Button3Click();

    ConnectionKind ConnectionMode() const { return connectionMode_; }

protected:
    void keyPressEvent(QKeyEvent* event) override;

private:
    void BuildLayout();
    void BuildGeneralPage(QWidget* page);
    void BuildConnectionPage(QWidget* page);
    void SetTabOrder();
    void ConnectHandlers();
    void SetProxyFieldsEnabled(bool enabled);
    void Guarded(const std::function<void()>& handler);
    void SetKeepStoredPassword(bool keep);

    SettingsDialogServices services_;
    // Each widget carries its name as its object name, by which tests find it.
    QTabWidget* PageControl1 = nullptr;
    QComboBox* ComboBox1 = nullptr;
    QPushButton* Button2 = nullptr;
    QCheckBox* CheckBox1 = nullptr;
    QRadioButton* RadioButton1 = nullptr;
    QRadioButton* RadioButton2 = nullptr;
    QLineEdit* Edit1 = nullptr;
    QLineEdit* Edit2 = nullptr;
    QLineEdit* Edit3 = nullptr;
    QLineEdit* Edit4 = nullptr;
    QLabel* PasswordNote = nullptr;
    QLabel* Label1 = nullptr;
    QLabel* Label2 = nullptr;
    QLabel* Label3 = nullptr;
    QLabel* Label4 = nullptr;
    QPushButton* Button1 = nullptr;
    QPushButton* Button3 = nullptr;

    ConnectionKind connectionMode_ = ConnectionKind::Direct;
    bool keepStoredPassword_ = false;
    bool saving_ = false;
};

}  // namespace velmaro
