#include "speech/voicedialog.h"

#include "qt/buttonrow.h"
#include "qt/errorbox.h"
#include "qt/qtext.h"
#include "review/wordreview.h"
#include "runtime/services.h"
#include "settings/profile.h"
#include "settings/texts.h"

#include <QApplication>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QMainWindow>
#include <QMessageBox>
#include <QSignalBlocker>
#include <QVBoxLayout>
#include <algorithm>
#include <climits>
#include <cstdlib>

namespace zov {

bool voicedialogshown = false;

namespace {

// The name of a voice exactly as the engine gave it, kept beside the item's shown text, so that
// what is stored and spoken is the engine's bytes and not a round trip through the window system.
constexpr int namerole = Qt::UserRole;

ansistring itemname(const QListWidgetItem* item) {
    if (item == nullptr)
        return {};
    return item->data(namerole).toByteArray().toStdString();
}

int toposition(std::uint32_t value) {
    return static_cast<int>(std::min<std::uint32_t>(value, INT_MAX));
}

// Like a standard track bar: a maximum below the minimum, or a minimum above the maximum, is not
// applied, and the position is held within the range (each change runs the bar's handling).
void setbar(QSlider* bar, int lowest, int highest, int current) {
    if (highest >= bar->minimum())
        bar->setMaximum(highest);
    if (lowest <= bar->maximum())
        bar->setMinimum(lowest);
    bar->setValue(current);
}

// Bits 8 to 15 of a volume: the high byte of the left channel's level.
int volumebyte(std::uint32_t volume) {
    return static_cast<int>((volume >> 8) & 0xFF);
}

} // namespace

TForm4::TForm4(QWidget* parent) : QDialog(parent) {
    voicestatic = new QLabel(this);
    voicelist = new QListWidget(this);
    voicelist->setSelectionMode(QAbstractItemView::SingleSelection);
    voicestatic->setBuddy(voicelist);

    const auto makebar = [this](QSlider*& bar, QLabel*& label) {
        label = new QLabel(this);
        bar = new QSlider(Qt::Horizontal, this);
        bar->setTickPosition(QSlider::TicksBelow);
        label->setBuddy(bar);
        bar->setEnabled(false);
        label->setEnabled(false);
    };
    makebar(pitchtb, pitchstatic);
    makebar(speedtb, speedstatic);
    makebar(volumetb, volumestatic);
    volumetb->setRange(0, 255);

    vyberhlasbitbtn = new QPushButton(this);
    vyberhlasbitbtn->setDefault(true);
    closebitbtn = new QPushButton(this);

    QHBoxLayout* buttons = buttonrow({vyberhlasbitbtn, closebitbtn});
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(voicestatic);
    layout->addWidget(voicelist);
    for (QWidget* control : {static_cast<QWidget*>(pitchstatic), static_cast<QWidget*>(pitchtb),
                             static_cast<QWidget*>(speedstatic), static_cast<QWidget*>(speedtb),
                             static_cast<QWidget*>(volumestatic), static_cast<QWidget*>(volumetb)})
        layout->addWidget(control);
    layout->addLayout(buttons);

    connect(vyberhlasbitbtn, &QPushButton::clicked, this, &QDialog::accept);
    connect(closebitbtn, &QPushButton::clicked, this, &QDialog::reject);
    // A click on another voice and a move of the selection with the keys both choose; the
    // program's own selection (selectitem) does not.
    connect(voicelist, &QListWidget::currentRowChanged, this,
            [this] { guarded([this] { voicelistClick(); }); });
    connect(pitchtb, &QSlider::valueChanged, this,
            [this] { guarded([this] { pitchtbChange(); }); });
    connect(speedtb, &QSlider::valueChanged, this,
            [this] { guarded([this] { speedtbChange(); }); });
    connect(volumetb, &QSlider::valueChanged, this,
            [this] { guarded([this] { volumetbChange(); }); });
    for (QWidget* control :
         {static_cast<QWidget*>(voicelist), static_cast<QWidget*>(pitchtb),
          static_cast<QWidget*>(speedtb), static_cast<QWidget*>(volumetb),
          static_cast<QWidget*>(vyberhlasbitbtn), static_cast<QWidget*>(closebitbtn)})
        control->installEventFilter(this);

    endapplication = [] { std::_Exit(1); };
}

TForm4::~TForm4() {
    setvoicesettingshooks({});
}

void TForm4::FormCreate() {
    // The speech service is reached only by a user who chose it: its connection may start a
    // daemon, and its failures mean nothing to anyone else.
    if (usesapi5)
        connectvoice5();
    createnotifysink();

    setWindowTitle(qtext(text(textid::voicetitle)));
    const auto caption = [](QWidget* control, QLabel* label, QAbstractButton* button, textid id) {
        const QString shown = qtext(text(id));
        if (label != nullptr)
            label->setText(shown);
        if (button != nullptr)
            button->setText(shown);
        QString name = shown;
        control->setAccessibleName(name.remove(QLatin1Char('&')));
    };
    caption(voicestatic, voicestatic, nullptr, textid::voiceslabel);
    caption(pitchstatic, pitchstatic, nullptr, textid::pitchlabel);
    caption(speedstatic, speedstatic, nullptr, textid::speedlabel);
    caption(volumestatic, volumestatic, nullptr, textid::volumelabel);
    caption(vyberhlasbitbtn, nullptr, vyberhlasbitbtn, textid::choosevoicebutton);
    caption(closebitbtn, nullptr, closebitbtn, textid::closebutton);
    // A list and a bar have no caption of their own: a screen reader names them by their labels.
    voicelist->setAccessibleName(voicestatic->accessibleName());
    pitchtb->setAccessibleName(pitchstatic->accessibleName());
    speedtb->setAccessibleName(speedstatic->accessibleName());
    volumetb->setAccessibleName(volumestatic->accessibleName());

    setvoicesettingshooks({[this](const engineranges& ranges) { showranges(ranges); },
                           [this] { loadvoicesettings(); }, [this] { savevoicesettings(); }});

    voiceallowed = readbool("voice", "voiceallowed", true);
    if (voiceallowed && sapi4enumerator() != nullptr)
        fillvoicelist();
    wordseparators = "\r ,";
}

void TForm4::connectvoice5() {
    try {
        connectsapi5();
    } catch (const std::exception& failure) {
        // The rest of the dialog does not depend on the speech service.
        showerror(failure);
    }
    voice5 = sapi5voice();
}

void TForm4::selectitem(int row) {
    const QSignalBlocker blocker(voicelist);
    voicelist->setCurrentRow(row);
}

void TForm4::fillvoicelist() {
    voicelist->clear();
    ttsenum* enumerator = sapi4enumerator();
    if (enumerator == nullptr)
        return;
    enumerator->Reset();
    ttsmodeinfo mode;
    while (enumerator->Next(mode)) {
        auto* item = new QListWidgetItem(qtext(mode.modename), voicelist);
        item->setData(namerole, QByteArray::fromStdString(mode.modename));
    }
    if (voicelist->count() == 0)
        return;
    int chosen = 0;
    for (int row = 0; row < voicelist->count(); ++row) {
        if (itemname(voicelist->item(row)) == "Jakub") {
            chosen = row;
            break;
        }
    }
    selectitem(chosen);
    voicelistClick();
}

void TForm4::audioresetwhenactive() {
    if (isActiveWindow() && sapi4engine() != nullptr)
        sapi4engine()->AudioReset();
}

void TForm4::voicelistClick() {
    ttsenum* enumerator = sapi4enumerator();
    if (enumerator == nullptr)
        return;
    audioresetwhenactive();
    const int row = voicelist->currentRow();
    if (row < 0)
        return;
    // The enumerator is the only source of a mode's record: walk it to the selected position.
    enumerator->Reset();
    ttsmodeinfo mode;
    for (int i = 0; i <= row; ++i)
        if (!enumerator->Next(mode))
            return; // the engine lists fewer voices than the list shows
    chosenmode = mode;
    if (isActiveWindow())
        speaktext(itemname(voicelist->currentItem()));
}

void TForm4::message(const ansistring& shown) {
    QMessageBox box(QMessageBox::NoIcon, QApplication::applicationName(), qtext(shown),
                    QMessageBox::Ok, isVisible() ? this : parentWidget());
    box.exec();
}

void TForm4::loadvoicesettings() {
    if (!voiceallowed)
        return;
    const ansistring person = readstring("Voice", "person", {});
    if (person.empty())
        return;
    const QString wanted = qtext(person);
    int found = -1;
    for (int row = 0; row < voicelist->count(); ++row) {
        if (voicelist->item(row)->text().compare(wanted, Qt::CaseInsensitive) == 0) {
            found = row;
            break;
        }
    }
    if (found < 0) {
        message(text(textid::unknownvoice) + " " + person);
        if (endapplication)
            endapplication();
        return;
    }
    selectitem(found);
    voicelistClick();
    startsapi4();
    pitchtb->setValue(readinteger("Voice", "pitch", 0));
    speedtb->setValue(readinteger("Voice", "speed", 0));
    volumetb->setValue(readinteger("Voice", "volume", 255));
}

void TForm4::savevoicesettings() {
    writestring("Voice", "person", itemname(voicelist->currentItem()));
    writeinteger("Voice", "pitch", pitchtb->value());
    writeinteger("Voice", "speed", speedtb->value());
    writeinteger("Voice", "volume", volumetb->value());
}

void TForm4::showranges(const engineranges& ranges) {
    const auto show = [](QSlider* bar, const enginerange& range) {
        if (!range.available)
            return;
        setbar(bar, toposition(range.lowest), toposition(range.highest), toposition(range.current));
        bar->setTickInterval(toposition((range.highest - range.lowest) / 10));
    };
    show(speedtb, ranges.speed);
    show(pitchtb, ranges.pitch);
    if (ranges.volume.available)
        setbar(volumetb, volumebyte(ranges.volume.lowest), volumebyte(ranges.volume.highest),
               volumebyte(ranges.volume.current));
    for (QWidget* control : {static_cast<QWidget*>(speedtb), static_cast<QWidget*>(speedstatic),
                             static_cast<QWidget*>(pitchtb), static_cast<QWidget*>(pitchstatic),
                             static_cast<QWidget*>(volumetb), static_cast<QWidget*>(volumestatic)})
        control->setEnabled(true);
}

void TForm4::barchange(const QSlider* bar, const char* tag, int factor) {
    ttscentral* engine = sapi4engine();
    if (engine == nullptr)
        return; // the bars show nothing of an engine that was never started
    engine->AudioReset();
    engine->Inject(std::string("\\") + tag + "=" + std::to_string(bar->value() * factor) + "\\");
    if (isActiveWindow())
        speaktext(std::to_string(bar->value()));
}

void TForm4::pitchtbChange() {
    barchange(pitchtb, "Pit", 1);
}
void TForm4::speedtbChange() {
    barchange(speedtb, "Spd", 1);
}
void TForm4::volumetbChange() {
    barchange(volumetb, "Vol", 256);
}

QString TForm4::closingcaption() const {
    if (!maincaption.isEmpty())
        return maincaption;
    if (parentWidget() != nullptr)
        return parentWidget()->window()->windowTitle();
    for (QWidget* widget : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow*>(widget) != nullptr)
            return widget->windowTitle();
    return {};
}

void TForm4::VoicesubmenuClick() {
    if (!voiceallowed) {
        message(text(textid::voiceturnedoff));
        return;
    }
    if (!speechready) {
        startsapi4();
        savevoicesettings();
    }
    loadvoicesettings();
    voicelist->setFocus();
    if (exec() == QDialog::Accepted) {
        savevoicesettings();
        loadvoicesettings();
        speaktext(text(textid::voiceselected));
    } else {
        speaktext(ansitext(closingcaption()));
    }
}

void TForm4::usesapi5submenuClick(QAction* usesapi5submenu, QAction* Voicesubmenu) {
    const bool ticked = usesapi5submenu->isChecked();
    usesapi5 = ticked;
    if (ticked && voice5 == nullptr)
        connectvoice5();
    speechready = ticked;
    if (Voicesubmenu != nullptr)
        Voicesubmenu->setEnabled(!ticked);
    writebool("Voice", "SAPI5", ticked);
    const double first = ticked ? 400 : 600;
    const double second = ticked ? 600 : 400;
    playtone({first}, 3, 50);
    playtone({second}, 3, 50);
}

void TForm4::enablevoice(QCheckBox* voicecheckbox) {
    if (sapi4enumerator() != nullptr) {
        fillvoicelist();
        startsapi4();
        savevoicesettings();
        return;
    }
    if (voicecheckbox != nullptr)
        voicecheckbox->setChecked(false);
    message(text(textid::novoices));
}

void TForm4::FormActivate() {
    speaktext(text(textid::voicetitle));
    speaktext(text(textid::voiceslabel) + " " + itemname(voicelist->currentItem()));
    voicedialogshown = true;
}

void TForm4::voicelistEnter() {
    if (!voicedialogshown)
        return;
    audioresetwhenactive();
    speaktext(ansitext(voicestatic->text()) + " " + itemname(voicelist->currentItem()));
}

void TForm4::barenter(const QLabel* label, const QSlider* bar) {
    audioresetwhenactive();
    speaktext(ansitext(label->text()) + " " + std::to_string(bar->value()));
}

void TForm4::pitchtbEnter() {
    barenter(pitchstatic, pitchtb);
}
void TForm4::speedtbEnter() {
    barenter(speedstatic, speedtb);
}
void TForm4::volumetbEnter() {
    barenter(volumestatic, volumetb);
}

void TForm4::vyberhlasbitbtnEnter() {
    audioresetwhenactive();
    speaktext(ansitext(vyberhlasbitbtn->text()));
}

void TForm4::closebitbtnEnter() {
    audioresetwhenactive();
    speaktext(ansitext(closebitbtn->text()));
}

void TForm4::done(int result) {
    voicedialogshown = false;
    QDialog::done(result);
}

bool TForm4::event(QEvent* event) {
    if (event->type() == QEvent::WindowActivate)
        guarded([this] { FormActivate(); });
    return QDialog::event(event);
}

bool TForm4::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() != QEvent::FocusIn)
        return QDialog::eventFilter(watched, event);
    // The focus coming back with the window is no entry into a control: the control had it
    // already (and the dialog's activation announces itself).
    const auto reason = static_cast<const QFocusEvent*>(event)->reason();
    if (reason == Qt::ActiveWindowFocusReason || reason == Qt::PopupFocusReason)
        return false;
    guarded([&] {
        if (watched == voicelist)
            voicelistEnter();
        else if (watched == pitchtb)
            pitchtbEnter();
        else if (watched == speedtb)
            speedtbEnter();
        else if (watched == volumetb)
            volumetbEnter();
        else if (watched == vyberhlasbitbtn)
            vyberhlasbitbtnEnter();
        else if (watched == closebitbtn)
            closebitbtnEnter();
    });
    return false;
}

} // namespace zov
