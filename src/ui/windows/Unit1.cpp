/*
 * Runs the settings dialog, from the stored settings to its controls and back. The constructor
 * builds the controls and connects their handlers, then FormCreate fills them from the settings
 * file and the city list. Changes to the fields stay in the controls until the OK button gathers
 * them into a Settings, writes it, asks for a refresh and hides the dialog; the start with the
 * system is applied as soon as its box is toggled. Work that needs fonts waits for the first show.
 * The button, radio and check box handlers run through Guarded, which hands them to RunHandler
 * with the dialog's message boxes.
 */
#include "ui/windows/Unit1.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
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
#include "ui/boxes/handler_guard.h"
#include "ui/widgets/enter_key.h"
#include "ui/widgets/fonts.h"
#include "ui/widgets/line_container.h"
#include "ui/widgets/pictures.h"
#include "ui/widgets/qt_text.h"
#include "ui/widgets/text_fit.h"
#include "ui/widgets/window_layout.h"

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
    // textChanged also reports text set by the program, so values loaded by FormCreate pass
    // through here too. The setText below emits it again, but the text then holds no break and the
    // nested call returns at once: "pro\nxy" becomes "proxy" in one extra round.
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
    // Comes after BuildLayout, as it writes into the controls and relies on the radio buttons'
    // handlers being connected.
    Guarded([this] { FormCreate(); });
}

void TForm1::BuildLayout() {
    setWindowTitle(QStringLiteral("Настройки"));
    UseFixedFrame(*this, Qt::Dialog, {513, 422});
    setFont(QFont(QStringLiteral("Tahoma"), 8));
    setWindowIcon(ApplicationIcon());

    // Place looks the name up in kLayout; a name without a row trips an assertion in debug builds
    // and otherwise gets an empty rectangle. Positions count from the parent, so Label5 and
    // RadioButton1 can both sit at 24, 24 on their own pages.
    pages_ = Place(new QTabWidget(this), "PageControl1", kLayout);
    pages_->setUsesScrollButtons(false);
    auto* generalPage = new QWidget;
    generalPage_ = generalPage;
    generalPage->setObjectName(QStringLiteral("TabSheet1"));
    auto* connectionPage = new QWidget;
    connectionPage->setObjectName(QStringLiteral("TabSheet2"));
    pages_->addTab(generalPage, QStringLiteral("Общие"));
    pages_->addTab(connectionPage, QStringLiteral("Подключение"));
    BuildGeneralPage(generalPage);
    BuildConnectionPage(connectionPage);

    okButton_ = Place(new QPushButton(QStringLiteral("ОК"), this), "Button1", kLayout);
    cancelButton_ = Place(new QPushButton(QStringLiteral("Отмена"), this), "Button3", kLayout);
    // QDialog makes its push buttons auto-default, and Enter in a text field would then press one
    // of them. With that off, Enter works only on the button that has the focus.
    for (QPushButton* button : {okButton_, updateListButton_, cancelButton_}) {
        button->setAutoDefault(false);
        button->setDefault(false);
        PressOnEnterWhenFocused(*button);
    }

    // Both calls use controls from the two pages, so they follow the building of the pages.
    SetTabOrder();
    ConnectHandlers();
    CentreOnScreen(*this);
}

void TForm1::changeEvent(QEvent* event) {
    // A font that stands in for Tahoma, or a larger one, may need more room. Measuring
    // lays out the fonts: the dialog, made hidden at start, measures when it shows.
    if (event->type() == QEvent::FontChange) {
        // While hidden, the change only clears the flag and showEvent measures later. Fitting only
        // ever enlarges a control, so a smaller font does not shrink it back.
        if (isVisible())
            FitControlsToText(*this);
        else
            fitted_ = false;
    }
    QDialog::changeEvent(event);
}

void TForm1::showEvent(QShowEvent* event) {
    // The fonts come first, since the fitting below must measure with the font that is really
    // drawn. This event arrives at each show, and all three steps do nothing when already done.
    InstallFallbackFonts();
    PlaceLineContainer(*generalPage_, QString(), kLayout);
    if (!fitted_) {
        // For example, Button2 starts at 312 with a width of 113 on a 495 wide tab widget, so it
        // may grow to 495 - 312 - 8 = 175 and no further.
        FitControlsToText(*this);
        fitted_ = true;
    }
    QDialog::showEvent(event);
}

// "Общие": the station list and start with the system.
void TForm1::BuildGeneralPage(QWidget* page) {
    auto* listCaption =
        Place(new QLabel(QStringLiteral("Список городов"), page), "Label5", kLayout);
    stationList_ = Place(new QComboBox(page), "ComboBox1", kLayout);
    stationList_->setEditable(false);
    stationList_->setMaxVisibleItems(16);
    // Styles that drop a non-editable list down as a menu (Fusion among them) ignore
    // the row count; a plain list popup keeps it on every style.
    stationList_->setStyleSheet(QStringLiteral("QComboBox { combobox-popup: 0; }"));
    listCaption->setBuddy(stationList_);
    stationList_->setAccessibleName(listCaption->text());
    updateListButton_ =
        Place(new QPushButton(QStringLiteral("Обновить"), page), "Button2", kLayout);
    autoStartCheck_ =
        Place(new QCheckBox(QStringLiteral("Запускать программу при запуске системы"), page),
              "CheckBox1", kLayout);
}

// "Подключение": a direct connection or a proxy with its login.
void TForm1::BuildConnectionPage(QWidget* page) {
    // "поключение", as users have always read it.
    directRadio_ =
        Place(new QRadioButton(QStringLiteral("Прямое поключение"), page), "RadioButton1", kLayout);
    proxyRadio_ = Place(new QRadioButton(QStringLiteral("Использовать прокси-сервер"), page),
                        "RadioButton2", kLayout);

    proxyHostLabel_ = Place(new QLabel(QStringLiteral("Прокси-сервер"), page), "Label1", kLayout);
    proxyHostEdit_ = Place(new QLineEdit(page), "Edit1", kLayout);
    proxyPortLabel_ = Place(new QLabel(QStringLiteral("Порт"), page), "Label2", kLayout);
    proxyPortEdit_ = Place(new QLineEdit(page), "Edit2", kLayout);
    // Digits or nothing: a line break can be neither typed nor pasted here, so this field is not
    // in the DropLineBreaks loop below.
    proxyPortEdit_->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("[0-9]*")), proxyPortEdit_));
    proxyLoginLabel_ = Place(new QLabel(QStringLiteral("Логин"), page), "Label3", kLayout);
    proxyLoginEdit_ = Place(new QLineEdit(page), "Edit3", kLayout);
    proxyPasswordLabel_ = Place(new QLabel(QStringLiteral("Пароль"), page), "Label4", kLayout);
    proxyPasswordEdit_ = Place(new QLineEdit(page), "Edit4", kLayout);
    proxyPasswordEdit_->setEchoMode(QLineEdit::Password);
    proxyPasswordEdit_->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    const std::pair<QLineEdit*, QLabel*> captions[] = {{proxyHostEdit_, proxyHostLabel_},
                                                       {proxyPortEdit_, proxyPortLabel_},
                                                       {proxyLoginEdit_, proxyLoginLabel_},
                                                       {proxyPasswordEdit_, proxyPasswordLabel_}};
    for (const auto& [edit, label] : captions) {
        label->setBuddy(edit);
        edit->setAccessibleName(label->text());
    }
    for (QLineEdit* edit : {proxyHostEdit_, proxyLoginEdit_, proxyPasswordEdit_})
        DropLineBreaks(edit);
    // Shown while the stored password cannot be read, saying why and what to do.
    passwordNote_ = Place(new QLabel(page), "PasswordNote", kLayout);
    passwordNote_->setWordWrap(true);
    passwordNote_->setTextFormat(Qt::PlainText);
    passwordNote_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    passwordNote_->hide();
    // textEdited comes from the user's input only, not from setText. With textChanged instead,
    // code that fills the field would also drop the stored password.
    connect(proxyPasswordEdit_, &QLineEdit::textEdited, this,
            [this] { SetKeepStoredPassword(false); });
}

void TForm1::SetTabOrder() {
    // Three separate chains: the dialog itself, the general page and the connection page. Each
    // call puts its second control after its first, so a chain has to be written from front to
    // back, and a new control needs both its neighbours' calls changed.
    setTabOrder(pages_, okButton_);
    setTabOrder(okButton_, cancelButton_);
    setTabOrder(stationList_, updateListButton_);
    setTabOrder(updateListButton_, autoStartCheck_);
    setTabOrder(directRadio_, proxyRadio_);
    setTabOrder(proxyRadio_, proxyHostEdit_);
    setTabOrder(proxyHostEdit_, proxyPortEdit_);
    setTabOrder(proxyPortEdit_, proxyLoginEdit_);
    setTabOrder(proxyLoginEdit_, proxyPasswordEdit_);
}

void TForm1::ConnectHandlers() {
    // Checking a radio button, by the user or by FormCreate, runs its handler.
    connect(directRadio_, &QRadioButton::toggled, this, [this](bool checked) {
        // Switching between the two buttons emits toggled twice, once with false for the button
        // left. Without this test both handlers would run and the later one would decide the mode.
        if (checked) Guarded([this] { RadioButton1Click(); });
    });
    connect(proxyRadio_, &QRadioButton::toggled, this, [this](bool checked) {
        if (checked) Guarded([this] { RadioButton2Click(); });
    });
    // Takes effect at the toggle, not at OK; cancelling the dialog does not undo it.
    connect(autoStartCheck_, &QCheckBox::toggled, this,
            [this] { Guarded([this] { CheckBox1Click(); }); });
    connect(okButton_, &QPushButton::clicked, this, [this] {
        // A click while the save's own box is open would save and refresh again.
        if (saving_) return;
        // Puts saving_ back when the lambda ends, also after Button1Click's early return or an
        // exception, so the button cannot stay dead.
        const QScopedValueRollback busy(saving_, true);
        Guarded([this] { Button1Click(); });
    });
    connect(cancelButton_, &QPushButton::clicked, this,
            [this] { Guarded([this] { Button3Click(); }); });
}

void TForm1::Guarded(const std::function<void()>& handler) { RunHandler(services_.boxes, handler); }

void TForm1::FormCreate() {
    const Settings settings = ReadSettings(services_.settingsFile, services_.settingsDefaults);
    // Any mode but Direct checks the proxy button below. Its handler sets connectionMode_ as well
    // and enables or greys the proxy fields to match.
    connectionMode_ = settings.ConnectionMode;

    (settings.ConnectionMode == ConnectionKind::Direct ? directRadio_ : proxyRadio_)
        ->setChecked(true);
    // The check box's handler is called here directly, so that an error it raises
    // stops this creation where it happens.
    if (settings.AutoStart) {
        {
            // Without the blocker, setChecked would run CheckBox1Click through the toggled
            // connection, inside a Guarded of its own, and the direct call below would run it a
            // second time. The inner block ends the blocking before that call. With AutoStart off,
            // ApplyAutoStart is not called here at all.
            const QSignalBlocker blocker(autoStartCheck_);
            autoStartCheck_->setChecked(true);
        }
        CheckBox1Click();
    }

    proxyHostEdit_->setText(ToQString(settings.ProxyHost));
    proxyPortEdit_->setText(ToQString(settings.ProxyPort));
    proxyLoginEdit_->setText(ToQString(settings.ProxyLogin));
    proxyPasswordEdit_->setText(ToQString(settings.ProxyPassword));
    // Passes on whether the stored password was unreadable: true shows the note, false leaves it
    // hidden.
    SetKeepStoredPassword(settings.KeepStoredProxyPassword);

    // A list that was already read is used when the service offers one. An unset cityListRead, or
    // one that returns nothing, leads to loading from cityListFile.
    const std::optional<CityListReading> reading =
        services_.cityListRead ? services_.cityListRead() : std::nullopt;
    const StationChoices choices =
        reading ? LoadStationChoices(settings.StationIndex, reading->List)
                : LoadStationChoices(settings.StationIndex, services_.cityListFile);
    if (choices.ListMissing)
        services_.boxes.ShowMessage(QStringLiteral("Отсутствует файл с городами."));
    QStringList names;
    names.reserve(static_cast<qsizetype>(choices.Names.size()));
    for (const std::u16string& name : choices.Names) names.append(ToQString(name));
    // A plain string model: a thousand stations need no item objects of their own.
    stationList_->setModel(new QStringListModel(names, stationList_));
    // Has to follow setModel, which picks a current row of its own. An index of -1 leaves nothing
    // selected.
    stationList_->setCurrentIndex(choices.Selected);
}

// Greys the captions together with their fields. The texts stay, and Button1Click saves them in
// direct mode too, so switching back to the proxy finds them again.
void TForm1::SetProxyFieldsEnabled(bool enabled) {
    for (QWidget* widget : std::initializer_list<QWidget*>{
             proxyHostEdit_, proxyPortEdit_, proxyLoginEdit_, proxyPasswordEdit_, proxyHostLabel_,
             proxyPortLabel_, proxyLoginLabel_, proxyPasswordLabel_})
        widget->setEnabled(enabled);
}

void TForm1::SetKeepStoredPassword(bool keep) {
    // The flag starts in the settings read by FormCreate, is cleared by the first edit of the
    // password and goes back out through Button1Click. Flag, note and accessible description
    // change together here, so set the flag through this method only.
    keepStoredPassword_ = keep;
    passwordNote_->setText(keep ? ToQString(UnreadablePasswordAdvice(services_.settingsFile))
                                : QString());
    passwordNote_->setVisible(keep);
    proxyPasswordEdit_->setAccessibleDescription(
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

// Reads the box instead of taking the signal's argument, so FormCreate can call it directly.
void TForm1::CheckBox1Click() { ApplyAutoStart(autoStartCheck_->isChecked()); }

void TForm1::Button1Click() {
    Settings settings;
    settings.ConnectionMode = connectionMode_;
    settings.ProxyHost = proxyHostEdit_->text().toStdU16String();
    settings.ProxyPort = proxyPortEdit_->text().toStdU16String();
    settings.ProxyLogin = proxyLoginEdit_->text().toStdU16String();
    settings.ProxyPassword = proxyPasswordEdit_->text().toStdU16String();
    // Tells WriteSettings that the password field is empty because the stored one could not be
    // read, not because the user wants none.
    settings.KeepStoredProxyPassword = keepStoredPassword_;
    settings.AutoStart = autoStartCheck_->isChecked();
    settings.StationIndex = stationList_->currentIndex();
    // With no station selected the index is -1 and the name is saved empty.
    settings.StationName = stationList_->currentIndex() >= 0
                               ? stationList_->currentText().toStdU16String()
                               : std::u16string();
    // Typed into the host as "login:password@host", the password would be stored in
    // the clear: the dialog stays open and says where they go.
    if (ProxyHostHoldsLogin(settings.ProxyHost)) {
        // Tested whatever the connection mode, as the host is handed to WriteSettings in direct
        // mode too. The return comes before the write, so nothing of this attempt is stored.
        services_.boxes.ShowError(QString::fromUtf16(kProxyHostWithLogin));
        proxyHostEdit_->setFocus();
        return;
    }
    // The order matters: the refresh follows the write so that it can work from the new settings,
    // and an exception from either call skips hide(), leaving the dialog open with its values.
    // Unlike cityListRead, refresh is not tested first and must be set.
    WriteSettings(services_.settingsFile, settings, services_.settingsDefaults);
    services_.refresh();
    hide();
}

// Writes nothing and reads nothing back: the controls keep their unsaved values while the dialog
// is hidden.
void TForm1::Button3Click() { hide(); }

void TForm1::keyPressEvent(QKeyEvent* event) {
    // Neither button answers Esc; only the title bar's close button hides the dialog.
    if (event->key() == Qt::Key_Escape) {
        // QDialog::keyPressEvent would reject the dialog on Esc and so hide it; returning here
        // keeps the key from it, while other keys still get there.
        event->ignore();
        return;
    }
    QDialog::keyPressEvent(event);
}

}  // namespace velmaro
