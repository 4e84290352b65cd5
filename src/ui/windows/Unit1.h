#pragma once

// Unit1: the settings dialog, TForm1, object name "Form1".

#include <cstdint>
#include <filesystem>
#include <functional>
#include <optional>

#include <QDialog>

#include "settings/settings.h"
#include "stations/city_list.h"
#include "ui/boxes/message_boxes.h"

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
    // The city list as already read at start, if it was; the file is read otherwise.
    std::function<std::optional<CityListReading>()> cityListRead;
};

// The settings dialog: the station, a direct or proxied connection, and start with
// the system. Made once at start-up and only shown and hidden afterwards.
// Said when the proxy host holds a login ("alice:secret@proxy"); the dialog stays open.
inline constexpr char16_t kProxyHostWithLogin[] =
    u"Логин и пароль прокси-сервера вводятся в поля «Логин» и «Пароль», а в поле "
    u"«Прокси-сервер» — только его адрес.";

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
    void changeEvent(QEvent* event) override;
    void showEvent(QShowEvent* event) override;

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
    // Each part carries the name of its place as its object name, by which tests and
    // assistive technology find it; the members are named for what they hold.
    QTabWidget* pages_ = nullptr;              // PageControl1
    QComboBox* stationList_ = nullptr;         // ComboBox1
    QPushButton* updateListButton_ = nullptr;  // Button2, "Обновить"
    QCheckBox* autoStartCheck_ = nullptr;      // CheckBox1
    QRadioButton* directRadio_ = nullptr;      // RadioButton1
    QRadioButton* proxyRadio_ = nullptr;       // RadioButton2
    QLineEdit* proxyHostEdit_ = nullptr;       // Edit1
    QLineEdit* proxyPortEdit_ = nullptr;       // Edit2
    QLineEdit* proxyLoginEdit_ = nullptr;      // Edit3
    QLineEdit* proxyPasswordEdit_ = nullptr;   // Edit4
    QLabel* passwordNote_ = nullptr;           // PasswordNote
    QLabel* proxyHostLabel_ = nullptr;         // Label1
    QLabel* proxyPortLabel_ = nullptr;         // Label2
    QLabel* proxyLoginLabel_ = nullptr;        // Label3
    QLabel* proxyPasswordLabel_ = nullptr;     // Label4
    QPushButton* okButton_ = nullptr;          // Button1
    QPushButton* cancelButton_ = nullptr;      // Button3

    ConnectionKind connectionMode_ = ConnectionKind::Direct;
    bool keepStoredPassword_ = false;
    bool saving_ = false;
    bool fitted_ = false;
    QWidget* generalPage_ =
        nullptr;  // TabSheet1  // the controls sized to their texts in the font shown
};

}  // namespace velmaro
