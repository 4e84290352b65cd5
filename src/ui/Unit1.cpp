/*
 * Builds the settings dialog, fills it from the settings file and writes the file when Button1 is
 * clicked. The constructor creates the controls and connects their signals first; FormCreate then
 * loads the values, so checking a radio button there already runs its handler and sets the state
 * of the proxy fields. Field texts and the chosen station stay in the controls until Button1Click
 * collects them, while connectionMode_ and keepStoredPassword_ are kept up to date by the
 * handlers. Both closing buttons only hide the dialog, so the object and its controls live on.
 */
#include "ui/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QScopedValueRollback>
#include <QScreen>
#include <QSignalBlocker>
#include <QStringListModel>
#include <QTabWidget>

#include "platform/autostart.h"
#include "settings/secret.h"
#include "settings/settings.h"
#include "stations/city_list.h"
#include "ui/enter_key.h"
#include "ui/handler_guard.h"
#include "ui/pictures.h"
#include "ui/qt_text.h"
#include "ui/window_layout.h"

namespace velmaro {
namespace {

// Where each control of the dialog sits, relative to its tab page or the dialog.
constexpr Placement kLayout[] = {
    {"PageControl1", {8, 8, 495, 353}},   {"Label5", {24, 24, 81, 13}},
    {"ComboBox1", {24, 43, 257, 21}},     {"Button2", {312, 41, 113, 25}},
    {"CheckBox1", {24, 296, 241, 17}},    {"RichEdit1", {299, 296, 185, 26}},
    {"RadioButton1", {24, 24, 145, 17}},  {"RadioButton2", {24, 47, 177, 17}},
    {"Label1", {24, 83, 75, 13}},         {"Edit1", {120, 80, 169, 21}},
    {"Label2", {24, 110, 25, 13}},        {"Edit2", {120, 107, 73, 21}},
    {"Label3", {24, 147, 30, 13}},        {"Edit3", {120, 144, 145, 21}},
    {"Label4", {24, 174, 37, 13}},        {"Edit4", {120, 171, 145, 21}},
    {"PasswordNote", {24, 204, 447, 52}}, {"Button1", {338, 376, 75, 25}},
    {"Button3", {430, 376, 73, 25}},
};

// The fields are single lines, and a pasted line break would end up in VIdorod.ini.
void DropLineBreaks(QLineEdit* edit) {
    // setText sends textChanged again from inside this handler; the second call finds no line
    // break and returns, which ends the recursion.
    QObject::connect(edit, &QLineEdit::textChanged, edit, [edit](const QString& text) {
        if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r'))) return;
        QString single = text;
        single.remove(QLatin1Char('\r')).remove(QLatin1Char('\n'));
        edit->setText(single);
    });
}

}  // namespace

TForm1::TForm1(SettingsDialogServices services) : services_(std::move(services)) {
    setObjectName(QStringLiteral("Form1"));
    BuildLayout();
    Guarded([this] { FormCreate(); });
}

void TForm1::BuildLayout() {
    setWindowTitle(QStringLiteral("Настройки"));
    UseFixedFrame(*this, Qt::Dialog, {513, 422});
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowIcon(ApplicationIcon());

    PageControl1 = Place(new QTabWidget(this), "PageControl1", kLayout);
    PageControl1->setUsesScrollButtons(false);
    // The pages start without a parent; addTab gives them to the tab widget, which then owns them.
    auto* TabSheet1 = new QWidget;
    TabSheet1->setObjectName(QStringLiteral("TabSheet1"));
    auto* TabSheet2 = new QWidget;
    TabSheet2->setObjectName(QStringLiteral("TabSheet2"));
    PageControl1->addTab(TabSheet1, QStringLiteral("Общие"));
    PageControl1->addTab(TabSheet2, QStringLiteral("Подключение"));
    BuildGeneralPage(TabSheet1);
    BuildConnectionPage(TabSheet2);

    Button1 = Place(new QPushButton(QStringLiteral("ОК"), this), "Button1", kLayout);
    Button3 = Place(new QPushButton(QStringLiteral("Отмена"), this), "Button3", kLayout);
    // Push buttons in a QDialog are auto-default, so Enter in a text field would click one of
    // them. Both flags are cleared to prevent that. Button2 is made by BuildGeneralPage, so this
    // loop has to come after the pages are built.
    for (QPushButton* button : {Button1, Button2, Button3}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        PressOnEnterWhenFocused(*button);
    }

    SetTabOrder();
    ConnectHandlers();
    CentreOnScreen(*this);
}

// "Общие": the station list and start with the system.
void TForm1::BuildGeneralPage(QWidget* page) {
    auto* Label5 = Place(new QLabel(QStringLiteral("Список городов"), page), "Label5", kLayout);
    ComboBox1 = Place(new QComboBox(page), "ComboBox1", kLayout);
    ComboBox1->setEditable(false);
    ComboBox1->setMaxVisibleItems(16);
    // Styles that drop a non-editable list down as a menu (Fusion among them) ignore
    // the row count; a plain list popup keeps it on every style.
    ComboBox1->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    Label5->setBuddy(ComboBox1);
    ComboBox1->setAccessibleName(Label5->text());
    Button2 = Place(new QPushButton(QStringLiteral("Обновить"), page), "Button2", kLayout);
    CheckBox1 =
        Place(new QCheckBox(QStringLiteral("Запускать программу при запуске системы"), page),
              "CheckBox1", kLayout);
    auto* RichEdit1 = Place(new QPlainTextEdit(page), "RichEdit1", kLayout);
    RichEdit1->hide();
}

// "Подключение": a direct connection or a proxy with its login.
void TForm1::BuildConnectionPage(QWidget* page) {
    RadioButton1 =
        Place(new QRadioButton(QStringLiteral("Прямое поключение"), page), "RadioButton1", kLayout);
    RadioButton2 = Place(new QRadioButton(QStringLiteral("Использовать прокси-сервер"), page),
                         "RadioButton2", kLayout);

    Label1 = Place(new QLabel(QStringLiteral("Прокси-сервер"), page), "Label1", kLayout);
    Edit1 = Place(new QLineEdit(page), "Edit1", kLayout);
    Label2 = Place(new QLabel(QStringLiteral("Порт"), page), "Label2", kLayout);
    Edit2 = Place(new QLineEdit(page), "Edit2", kLayout);
    // The pattern also matches empty text, so the port may be left blank. As it lets only digits
    // be typed or pasted, Edit2 is not among the fields given to DropLineBreaks below.
    Edit2->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]*")), Edit2));
    Label3 = Place(new QLabel(QStringLiteral("Логин"), page), "Label3", kLayout);
    Edit3 = Place(new QLineEdit(page), "Edit3", kLayout);
    Label4 = Place(new QLabel(QStringLiteral("Пароль"), page), "Label4", kLayout);
    Edit4 = Place(new QLineEdit(page), "Edit4", kLayout);
    Edit4->setEchoMode(QLineEdit::Password);
    // The style sheet takes the mask character as a Unicode number; 42 is the asterisk.
    Edit4->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    const std::pair<QLineEdit*, QLabel*> captions[] = {
        {Edit1, Label1}, {Edit2, Label2}, {Edit3, Label3}, {Edit4, Label4}};
    // The caption doubles as the accessible name, so a screen reader announces the field by the
    // same text that is shown beside it.
    for (const auto& [edit, label] : captions) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }
    for (QLineEdit* edit : {Edit1, Edit3, Edit4}) DropLineBreaks(edit);
    // Shown while the stored password cannot be read, saying why and what to do.
    PasswordNote = Place(new QLabel(page), "PasswordNote", kLayout);
    PasswordNote->setWordWrap(true);
    PasswordNote->setTextFormat(Qt::PlainText);
    PasswordNote->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    PasswordNote->hide();
    // textEdited is sent for the user's changes but not for setText, so filling the field from
    // FormCreate does not clear the flag.
    connect(Edit4, &QLineEdit::textEdited, this, [this] { SetKeepStoredPassword(false); });
}

// There are three separate chains: the tabs with the two bottom buttons, the first page, and the
// second page. A control added to a page has to be linked into that page's chain.
void TForm1::SetTabOrder() {
    setTabOrder(PageControl1, Button1);
    setTabOrder(Button1, Button3);
    setTabOrder(ComboBox1, Button2);
    setTabOrder(Button2, CheckBox1);
    setTabOrder(RadioButton1, RadioButton2);
    setTabOrder(RadioButton2, Edit1);
    setTabOrder(Edit1, Edit2);
    setTabOrder(Edit2, Edit3);
    setTabOrder(Edit3, Edit4);
}

void TForm1::ConnectHandlers() {
    // Checking a radio button, by the user or by FormCreate, runs its handler.
    connect(RadioButton1, &QRadioButton::toggled, this, [this](bool checked) {
        // Switching sends toggled from both buttons, one turning on and one off; the test lets
        // only the newly checked one act.
        if (checked) Guarded([this] { RadioButton1Click(); });
    });
    connect(RadioButton2, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) Guarded([this] { RadioButton2Click(); });
    });
    connect(CheckBox1, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBox1Click(); }); });
    connect(Button1, &QPushButton::clicked, this, [this] {
        // A click while the save's own box is open would save and refresh again.
        if (saving_) return;
        // The flag goes back to false when this scope is left, also by an exception, so a failed
        // save does not block later clicks.
        const QScopedValueRollback busy(saving_, true);
        Guarded([this] { Button1Click(); });
    });
    connect(Button3, &QPushButton::clicked, this, [this] { Guarded([this] { Button3Click(); }); });
}

// Qt does not support exceptions leaving a slot, so the click and toggle handlers and FormCreate
// go through this one wrapper, which passes them to RunHandler with the dialog's message boxes.
void TForm1::Guarded(const std::function<void()>& handler) { RunHandler(services_.boxes, handler); }

void TForm1::FormCreate() {
    const Settings settings = ReadSettings(services_.settingsFile, services_.settingsDefaults);
    // Any mode other than Direct checks RadioButton2, whose handler then stores Proxy here. Both
    // buttons start unchecked, so setChecked does change the state and sends toggled.
    connectionMode_ = settings.ConnectionMode;

    (settings.ConnectionMode == ConnectionKind::Direct ? RadioButton1 : RadioButton2)
        ->setChecked(true);
    // The check box's handler is called here directly, so that an error it raises
    // stops this creation where it happens.
    if (settings.AutoStart) {
        {
            // Without the blocker setChecked would run the handler through its signal and the call
            // below would run it a second time. The inner block ends the blocking before that
            // call. When the setting is off, the box stays unchecked and nothing is applied.
            const QSignalBlocker blocker(CheckBox1);
            CheckBox1->setChecked(true);
        }
        CheckBox1Click();
    }

    Edit1->setText(ToQString(settings.ProxyHost));
    Edit2->setText(ToQString(settings.ProxyPort));
    Edit3->setText(ToQString(settings.ProxyLogin));
    Edit4->setText(ToQString(settings.ProxyPassword));
    // Comes from the settings rather than from the field, because an empty password field alone
    // cannot tell a stored password that could not be read from none at all.
    SetKeepStoredPassword(settings.KeepStoredProxyPassword);

    const StationChoices choices =
        LoadStationChoices(settings.StationIndex, services_.cityListFile);
    // A missing list is not an error: after the message the box is still filled, with the default
    // station in place of the list.
    if (choices.ListMissing)
        services_.boxes.ShowMessage(QStringLiteral("Отсутствует файл с городами."));
    QStringList names;
    names.reserve(static_cast<qsizetype>(choices.Names.size()));
    for (const std::u16string& name : choices.Names) names.append(ToQString(name));
    // A plain string model: a thousand stations need no item objects of their own.
    ComboBox1->setModel(new QStringListModel(names, ComboBox1));
    // Must follow setModel, which makes a non-editable box select its first row by itself; a
    // Selected of -1 then clears that choice.
    ComboBox1->setCurrentIndex(choices.Selected);
}

// Disabling leaves the texts in place, so the proxy data is still saved in direct mode and is
// there again when the user switches back.
void TForm1::SetProxyFieldsEnabled(bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{Edit1, Edit2, Edit3, Edit4, Label1,
                                                           Label2, Label3, Label4})
        widget->setEnabled(enabled);
}

// Keeps the flag, the visible note and the text for screen readers in step, so change the flag
// through here. Once the user edits the password the flag is cleared, and emptying the field again
// does not bring it back.
void TForm1::SetKeepStoredPassword(bool keep) {
    keepStoredPassword_ = keep;
    PasswordNote->setText(keep ? ToQString(UnreadablePasswordAdvice(services_.settingsFile))
                               : QString());
    PasswordNote->setVisible(keep);
    Edit4->setAccessibleDescription(
        keep ? QStringLiteral("Сохранённый пароль не удалось прочитать. Пустое поле оставляет "
                              "его без изменений; введите пароль, чтобы заменить его.")
             : QString());
}

void TForm1::RadioButton1Click() {
    connectionMode_ = ConnectionKind::Direct;
    SetProxyFieldsEnabled(false);
}

void TForm1::RadioButton2Click() {
    connectionMode_ = ConnectionKind::Proxy;
    SetProxyFieldsEnabled(true);
}

// Acts as soon as the box is toggled, without waiting for Button1; Button3 does not undo it.
void TForm1::CheckBox1Click() { ApplyAutoStart(CheckBox1->isChecked()); }

// The order matters: refresh runs after the file is written, so it can find the new values. If
// writing throws, neither refresh nor hide is reached and the dialog stays open with the user's
// input.
void TForm1::Button1Click() {
    Settings settings;
    settings.ConnectionMode = connectionMode_;
    settings.ProxyHost = Edit1->text().toStdU16String();
    settings.ProxyPort = Edit2->text().toStdU16String();
    settings.ProxyLogin = Edit3->text().toStdU16String();
    settings.ProxyPassword = Edit4->text().toStdU16String();
    settings.KeepStoredProxyPassword = keepStoredPassword_;
    settings.AutoStart = CheckBox1->isChecked();
    // The row can serve as the stored index because the names were added in file order. With no
    // row selected this is -1, and the name is saved empty to match.
    settings.StationIndex = ComboBox1->currentIndex();
    settings.StationName = ComboBox1->currentIndex() >= 0
                               ? ComboBox1->currentText().toStdU16String()
                               : std::u16string();
    WriteSettings(services_.settingsFile, settings, services_.settingsDefaults);
    services_.refresh();
    hide();
}

// Nothing is written and the controls are not reset; the constructor is what runs FormCreate, so
// hiding and showing the same object does not reload the settings.
void TForm1::Button3Click() { hide(); }

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Neither button answers Esc; only the title bar's close button hides the dialog.
    if (event->key() == Qt::Key_Escape) {
        event->ignore();
        return;
    }
    // QDialog's own handler would treat Esc as a rejection, which is why that key returns above;
    // the other keys keep their usual handling.
    QDialog::keyPressEvent(event);
}

}  // namespace velmaro
