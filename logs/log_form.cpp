/*
 * Builds and drives the log evaluation window for the branch chosen in the main window. A period
 * picked from the quick list or from the month and year pickers runs loadPeriod. loadPeriod then
 * calls Fetch_log, which fetches the branch's log off the window's thread, then Read_log, then
 * Count_log, which fills the counters, the daily chart and the hourly average chart. Fill_days
 * then fills the date and weekday pickers from the period label shown in zeitr. m_lines, m_counts,
 * m_period and the branch key and guests taken at that load are the state every later click (name
 * lists, day and weekday charts, saving) works on. The first load is run by the timer once the
 * constructor has finished. A right click on a visible chart saves it as a PNG.
 */
#include "logs/log_form.h"

#include "io/wait_job.h"
#include "widgets/close_keys.h"
#include "widgets/dialogs.h"
#include "widgets/screen_area.h"
#include "widgets/title_strip.h"
#include "widgets/widget_helpers.h"

#include <QBarCategoryAxis>
#include <QBarSeries>
#include <QBarSet>
#include <QChart>
#include <QChartView>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFontMetrics>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLegend>
#include <QListWidget>
#include <QMenu>
#include <QMouseEvent>
#include <QPushButton>
#include <QScrollArea>
#include <QStandardPaths>
#include <QVBoxLayout>
#include <QValueAxis>

namespace korvalo {

namespace {

const QString kNoData = QStringLiteral("- keine Daten vorhanden -");
// These two texts are also the state of the Command1 toggle: Command1_Click compares the button's
// text with kHourChart to decide which chart to show.
const QString kHourChart = QStringLiteral("Stunden Diagramm");
const QString kDayChart = QStringLiteral("Tages Diagramm");
const QString kDailyHeading = QStringLiteral("Einlass Diagramm / Tagessummen");
const QString kAverageHeading = QStringLiteral("Einlass Diagramm / Stundendurchschnitt");
const QColor kRefusedColour(0xc0, 0x27, 0x2d);
const QColor kAdmittedColour(0x1e, 0x8c, 0x3a);
const QColor kAverageColour(0x1f, 0x5f, 0x9f);
// One colour per date of a weekday chart (at most five dates).
const QColor kDateColours[] = {QColor(0x1f, 0x5f, 0x9f), QColor(0xe0, 0x8a, 0x1e), QColor(0x2e, 0x9d, 0x6a),
                               QColor(0x8e, 0x44, 0xad), QColor(0xc0, 0x27, 0x2d)};

// Fits the row labels to the width of their rows, which the chart would otherwise
// cut to "...": short labels (days) get a smaller font, longer ones (hours) stand
// upright.
void fitRowLabels(QChartView* view) {
    // Only category axes with at least one row are fitted, which also keeps the division by the
    // row count below from dividing by zero.
    for (QAbstractAxis* axis : view->chart()->axes(Qt::Horizontal)) {
        auto* rows = qobject_cast<QBarCategoryAxis*>(axis);
        if (!rows || rows->count() == 0)
            continue;
        // The widest label is taken as the one with the most characters; on a tie the first one
        // wins.
        qsizetype longest = 0;
        QString widestLabel;
        for (const QString& label : rows->categories()) {
            if (label.size() > longest) {
                longest = label.size();
                widestLabel = label;
            }
        }
        // The value axis and the margins take about 70 pixels; a label needs about 12
        // pixels beside its text.
        const qreal perRow = qreal(view->width() - 70) / rows->count();
        QFont font = view->font();
        int angle = 0;
        // For labels of at most two characters the font shrinks in steps down to 60% until the
        // widest label plus 12 pixels fits a row. With a view 800 pixels wide and 31 days, a row
        // has (800 - 70) / 31 ≈ 23.5 pixels. If "31" is 14 pixels at full size, it fits only at
        // 0.8 (11.2 + 12 ≤ 23.5). If no step fits, 60% stays.
        if (longest <= 2) {
            const qreal base = font.pointSizeF();
            for (qreal factor : {1.0, 0.9, 0.8, 0.7, 0.6}) {
                font.setPointSizeF(base * factor);
                if (QFontMetrics(font).horizontalAdvance(widestLabel) + 12 <= perRow)
                    break;
            }
        } else if (QFontMetrics(font).horizontalAdvance(widestLabel) + 12 > perRow) {
            // Longer labels keep the view's font and turn upright only when they do not fit a row
            // as they are.
            angle = -90;
        }
        // When angle and font are already as wanted, the axis is left alone, so a resize that
        // changes nothing does not rebuild it.
        if (rows->labelsAngle() == angle && rows->labelsFont() == font)
            continue;
        // The chart sizes the label space when an axis is added, so the changed axis
        // goes in anew.
        QChart* chart = view->chart();
        // The attached series are kept so that exactly they are detached before the axis is
        // removed and attached again once it is back.
        const QList<QAbstractSeries*> attached = chart->series();
        for (QAbstractSeries* series : attached)
            series->detachAxis(rows);
        chart->removeAxis(rows);
        rows->setLabelsAngle(angle);
        rows->setLabelsFont(font);
        chart->addAxis(rows, Qt::AlignBottom);
        for (QAbstractSeries* series : attached)
            series->attachAxis(rows);
    }
}

// Refits the row labels after every resize, once the base class has laid out the chart at the new
// size.
class BarChartView final : public QChartView {
public:
    using QChartView::QChartView;

protected:
    void resizeEvent(QResizeEvent* event) override {
        QChartView::resizeEvent(event);
        fitRowLabels(this);
    }
};

// A bar chart that shows what it is given and nothing else: no animation, no
// reaction to the mouse.
QChartView* makeChartView(const char* name, QWidget* parent) {
    auto* chart = new QChart;
    chart->setAnimationOptions(QChart::NoAnimation);
    chart->setBackgroundRoundness(0);
    chart->setMargins(QMargins(4, 4, 4, 4));
    chart->legend()->setAlignment(Qt::AlignBottom);
    auto* view = new BarChartView(chart, parent);
    view->setObjectName(QLatin1StringView(name));
    view->setRenderHint(QPainter::Antialiasing);
    // A non-interactive view with no rubber band; the custom context menu policy sends right
    // clicks to customContextMenuRequested, which buildCharts connects to offerChartMenu.
    view->setInteractive(false);
    view->setRubberBand(QChartView::NoRubberBand);
    view->setFocusPolicy(Qt::NoFocus);
    view->setContextMenuPolicy(Qt::CustomContextMenu);
    view->setToolTip(QStringLiteral("Rechtsklick: Diagramm speichern"));
    view->setMinimumSize(360, 240);
    return view;
}

// Replaces what the chart shows by sets over the rows labelled categories.
void fillChart(QChartView* view, const QStringList& categories, const QList<QBarSet*>& sets, bool counts) {
    QChart* chart = view->chart();
    // Every earlier series and axis is removed first, so each call shows only the sets it is
    // given; the axes are deleted here as well.
    chart->removeAllSeries();
    for (QAbstractAxis* axis : chart->axes()) {
        chart->removeAxis(axis);
        delete axis;
    }

    auto* series = new QBarSeries;
    // Several sets share a row, so their bars together get a wider share of it than a single set.
    series->setBarWidth(sets.size() > 1 ? 0.85 : 0.7);
    double top = 0;
    // top is the highest value of all sets and decides the value axis range below. Each set also
    // gets a slightly darker border of its own colour.
    for (QBarSet* set : sets) {
        set->setBorderColor(set->color().darker(115));
        for (int i = 0; i < set->count(); ++i)
            top = qMax(top, set->at(i));
        series->append(set);
    }
    chart->addSeries(series);

    auto* rows = new QBarCategoryAxis;
    rows->append(categories);
    rows->setGridLineVisible(false);
    chart->addAxis(rows, Qt::AlignBottom);
    series->attachAxis(rows);
    // Fitted here too, because a refill with new rows may not be followed by any resize.
    fitRowLabels(view);

    // Numbers as a German reader writes them: "0,05", "1.200".
    chart->setLocale(QLocale(QLocale::German, QLocale::Germany));
    chart->setLocalizeNumbers(true);
    auto* values = new QValueAxis;
    // Counts get whole-number labels from countAxis. Averages get the number of decimals
    // averageAxis chooses, for instance "%.2f" for two.
    if (counts) {
        const CountAxis axis = countAxis(top);
        values->setRange(0, double(axis.max));
        values->setTickCount(axis.tickCount);
        values->setLabelFormat(QStringLiteral("%d"));
    } else {
        const AverageAxis axis = averageAxis(top);
        values->setRange(0, axis.max);
        values->setTickCount(axis.tickCount);
        values->setLabelFormat(QStringLiteral("%.") + QString::number(axis.decimals) + u'f');
    }
    chart->addAxis(values, Qt::AlignLeft);
    series->attachAxis(values);
    // The legend is shown only when there is more than one set to tell apart.
    chart->legend()->setVisible(sets.size() > 1);
}

// Twenty-four rows, one label for each hour from 0 to 23.
QStringList hourCategories() {
    QStringList rows;
    for (int h = 0; h < 24; ++h)
        rows << hourLabel(h);
    return rows;
}

// Puts a caption above a control in one box. The control is reparented into the box, so hiding the
// box hides both.
QWidget* pickerBox(const QString& caption, QWidget* control, QWidget* parent) {
    auto* box = new QWidget(parent);
    auto* column = new QVBoxLayout(box);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(3);
    column->addWidget(makeLabel(box, {}, caption));
    control->setParent(box);
    column->addWidget(control);
    return box;
}

} // namespace

CounterLabel::CounterLabel(QWidget* parent) : QLabel(parent) {
    setCursor(Qt::PointingHandCursor);
    setToolTip(QStringLiteral("Klicken: Namen anzeigen"));
}

void CounterLabel::mouseReleaseEvent(QMouseEvent* event) {
    QLabel::mouseReleaseEvent(event);
    // clicked is emitted only for a left-button release that is still inside the label, so
    // dragging off it before releasing does nothing.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT clicked();
}

// ---- The window --------------------------------------------------------------------

LogForm::LogForm(LogFormSources sources, QWidget* owner)
    : QWidget(owner, Qt::Window | Qt::FramelessWindowHint), m_sources(std::move(sources)) {
    // This object name is the one the window's style sheet selects to draw its border.
    setObjectName(QStringLiteral("Log_form"));
    setWindowTitle(QStringLiteral("Auswertungen-Logfile"));
    // The window is deleted when it closes, so each opening builds a new one.
    setAttribute(Qt::WA_DeleteOnClose);
    buildUi();

    // Form_Load runs before the timer starts and loads no log. The first tick, after one second,
    // makes the first load once the window is built and shown.
    m_timer1.setObjectName(QStringLiteral("Timer1"));
    m_timer1.setInterval(1000);
    connect(&m_timer1, &QTimer::timeout, this, &LogForm::Timer1_Timer);
    Form_Load();
    m_timer1.start();
}

LogForm::~LogForm() = default;

void LogForm::buildUi() {
    auto* outer = new QVBoxLayout(this);
    outer->setContentsMargins(0, 0, 0, 0);
    outer->setSpacing(0);

    auto* strip = new TitleStrip(this, false);
    strip->caption()->setText(QStringLiteral("Auswertungen-Logfile"));
    m_rx = strip->rx();
    m_rx->setToolTip(QStringLiteral("Schließen"));
    connect(m_rx, &PictureBox::clicked, this, &LogForm::RX_Click);
    // Escape closes the window through the same control as a click on it.
    closeOnEscape(m_rx, this);
    outer->addWidget(strip);

    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("logBody"));
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(14, 10, 14, 12);
    column->setSpacing(8);
    // The window stays inside the screen's available area; below the title strip its
    // content scrolls where the area is too small for it, rather than being squeezed.
    outer->addWidget(scrollingBody(body, this), 1);
    keepInsideAvailableArea(this);

    auto* header = new QHBoxLayout;
    m_licname = makeLabel(body, "Licname");
    m_licname->setFont(scaledFont(font(), 1.4, true));
    header->addWidget(m_licname);
    header->addSpacing(24);
    m_zeitr = makeLabel(body, "zeitr");
    m_zeitr->setFont(scaledFont(font(), 1.2, true));
    m_zeitr->setStyleSheet(QStringLiteral("color: #1f3a5f;"));
    header->addWidget(m_zeitr);
    header->addStretch(1);
    m_mom = makeLabel(body, "mom", QStringLiteral("Moment bitte. Daten werden geladen..."));
    m_mom->setStyleSheet(QStringLiteral("color: white; background: #e08a1e; padding: 3px 8px;"));
    m_mom->hide();
    header->addWidget(m_mom);
    // A hidden marker of which picker chose the shown period: "0" for the quick list, "1" for
    // month and year.
    m_auswahlH = makeLabel(body, "AuswahlH", QStringLiteral("0"));
    m_auswahlH->hide();
    column->addLayout(header);

    // A red banner, shown only when the server could not be reached.
    m_serverStatus = makeLabel(body, "serverStatus");
    m_serverStatus->setStyleSheet(QStringLiteral("background: #c0272d; color: white; padding: 4px 8px;"));
    m_serverStatus->hide();
    column->addWidget(m_serverStatus);

    auto* row = new QHBoxLayout;
    row->setSpacing(12);
    auto* left = new QVBoxLayout;
    left->setSpacing(8);
    left->addWidget(buildPickers());
    left->addWidget(buildCounters());
    left->addStretch(1);
    row->addLayout(left, 0);
    row->addWidget(buildNames(), 0);
    row->addWidget(buildCharts(), 1);
    column->addLayout(row, 1);

    setStyleSheet(QStringLiteral("#Log_form { border: 1px solid #1f3a5f; }"
                                 "QGroupBox { font-weight: bold; }"));
}

QWidget* LogForm::buildPickers() {
    auto* group = new QGroupBox(QStringLiteral("Zeitraum"), this);
    group->setObjectName(QStringLiteral("periodGroup"));
    auto* grid = new QGridLayout(group);
    grid->setVerticalSpacing(4);
    m_label1 = makeLabel(group, "Label1");
    grid->addWidget(m_label1, 0, 0, 1, 2);
    m_zeitraum = new QComboBox(group);
    m_zeitraum->setObjectName(QStringLiteral("Zeitraum"));
    m_zeitraum->setMaxVisibleItems(12);
    grid->addWidget(m_zeitraum, 1, 0, 1, 2);
    grid->addWidget(makeLabel(group, {}, QStringLiteral("oder Monat und Jahr wählen")), 2, 0, 1, 2);
    m_monatA = new QComboBox(group);
    m_monatA->setObjectName(QStringLiteral("MonatA"));
    m_monatA->setPlaceholderText(QStringLiteral("Monat"));
    m_monatA->setMaxVisibleItems(12);
    grid->addWidget(m_monatA, 3, 0);
    m_jahrA = new QComboBox(group);
    m_jahrA->setObjectName(QStringLiteral("JahrA"));
    m_jahrA->setPlaceholderText(QStringLiteral("Jahr"));
    m_jahrA->setMaxVisibleItems(14);
    grid->addWidget(m_jahrA, 3, 1);

    // activated fires only on a user's choice, not on setCurrentIndex from code, so code that
    // picks a row calls the handler itself (see choose).
    connect(m_zeitraum, &QComboBox::activated, this, &LogForm::Zeitraum_Click);
    connect(m_monatA, &QComboBox::activated, this, &LogForm::MonatA_Click);
    connect(m_jahrA, &QComboBox::activated, this, &LogForm::JahrA_Click);
    return group;
}

QWidget* LogForm::buildCounters() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("counterPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);
    const QFont number = scaledFont(font(), 1.25, true);

    // Every counter starts at "0", right-aligned in the bold larger font and at least 70 pixels
    // wide.
    const auto counter = [&](QLabel* value, const char* name) {
        value->setObjectName(QLatin1StringView(name));
        value->setText(QStringLiteral("0"));
        value->setFont(number);
        value->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        value->setMinimumWidth(70);
        return value;
    };
    // The guest counters are drawn like links, because a click on them lists the guests of that
    // group.
    const auto clickable = [&](CounterLabel* value, const char* name) {
        counter(value, name);
        value->setStyleSheet(QStringLiteral("color: #1f5f9f; text-decoration: underline;"));
        return value;
    };

    auto* checks = new QGroupBox(QStringLiteral(" durchgeführte Prüfungen"), panel);
    checks->setObjectName(QStringLiteral("checksGroup"));
    auto* grid = new QGridLayout(checks);
    grid->setVerticalSpacing(2);
    grid->addWidget(makeLabel(checks, {}, QStringLiteral("Prüfungen Gesamt")), 0, 0);
    grid->addWidget(m_gg = counter(new QLabel(checks), "GG"), 0, 1);
    grid->addWidget(makeLabel(checks, {}, QStringLiteral("Einlässe")), 1, 0);
    grid->addWidget(m_ge = counter(new QLabel(checks), "GE"), 1, 1);
    grid->addWidget(makeLabel(checks, {}, QStringLiteral("Gesperrt")), 2, 0);
    grid->addWidget(m_gs = counter(new QLabel(checks), "GS"), 2, 1);
    column->addWidget(checks);

    auto* guests = new QGroupBox(panel);
    guests->setObjectName(QStringLiteral("guestsGroup"));
    auto* g = new QGridLayout(guests);
    g->setVerticalSpacing(2);
    m_label10 = makeLabel(guests, "Label10", QStringLiteral("Gäste - "));
    m_label10->setFont(scaledFont(font(), 1.0, true));
    g->addWidget(m_label10, 0, 0, 1, 2);
    const auto explanation = [&](const QString& text) {
        QLabel* label = makeLabel(guests, {}, text);
        label->setWordWrap(true);
        label->setStyleSheet(QStringLiteral("color: #5b6b80;"));
        QFont small = label->font();
        small.setPointSizeF(small.pointSizeF() * 0.9);
        label->setFont(small);
        return label;
    };
    g->addWidget(makeLabel(guests, {}, QStringLiteral("eindeutige Gäste")), 1, 0);
    g->addWidget(m_gg2 = clickable(new CounterLabel(guests), "GG2"), 1, 1);
    g->addWidget(explanation(QStringLiteral("Welche mind. einmal die Filiale besucht haben.")), 2, 0, 1, 2);
    g->addWidget(makeLabel(guests, {}, QStringLiteral("ohne Sperrung")), 3, 0);
    g->addWidget(m_gos = clickable(new CounterLabel(guests), "GOS"), 3, 1);
    g->addWidget(makeLabel(guests, {}, QStringLiteral("mit Sperrung")), 4, 0);
    g->addWidget(m_gms = clickable(new CounterLabel(guests), "GMS"), 4, 1);
    g->addWidget(makeLabel(guests, {}, QStringLiteral("wiederkehrende Gäste ")), 5, 0);
    g->addWidget(m_gw = clickable(new CounterLabel(guests), "GW"), 5, 1);
    g->addWidget(explanation(QStringLiteral("Welche merhmals im Zeitraum die Filiale besucht haben.")), 6, 0,
                 1, 2);
    QLabel* hint = explanation(QStringLiteral("Für Details bitte auf die Zahl einer Gästegruppe klicken."));
    hint->setObjectName(QStringLiteral("clickHint"));
    hint->setStyleSheet(QStringLiteral("color: #1f5f9f;"));
    g->addWidget(hint, 7, 0, 1, 2);
    column->addWidget(guests);

    auto* branch = new QGroupBox(panel);
    branch->setObjectName(QStringLiteral("branchGroup"));
    auto* b = new QGridLayout(branch);
    QLabel* caption = makeLabel(branch, {}, QStringLiteral("Registrierte Gäste in der Filiale"));
    caption->setWordWrap(true);
    b->addWidget(caption, 0, 0);
    b->addWidget(m_ftotal = counter(new QLabel(branch), "Ftotal"), 0, 1);
    column->addWidget(branch);

    // Each guest counter opens its own name list in List1.
    connect(m_gg2, &CounterLabel::clicked, this, &LogForm::GG2_Click);
    connect(m_gos, &CounterLabel::clicked, this, &LogForm::GOS_Click);
    connect(m_gms, &CounterLabel::clicked, this, &LogForm::GMS_Click);
    connect(m_gw, &CounterLabel::clicked, this, &LogForm::GW_Click);
    // Fixed widths keep the two left panels steady, so any spare width goes to the charts.
    panel->setFixedWidth(270);
    return panel;
}

QWidget* LogForm::buildNames() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("namePanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(4);
    m_ntxt = makeLabel(panel, "Ntxt");
    m_ntxt->setFont(scaledFont(font(), 1.0, true));
    column->addWidget(m_ntxt);
    m_list1 = new QListWidget(panel);
    m_list1->setObjectName(QStringLiteral("List1"));
    m_list1->setUniformItemSizes(true);
    column->addWidget(m_list1, 1);
    panel->setFixedWidth(260);
    return panel;
}

QWidget* LogForm::buildCharts() {
    auto* panel = new QWidget(this);
    panel->setObjectName(QStringLiteral("chartPanel"));
    auto* column = new QVBoxLayout(panel);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(6);

    m_label14 = makeLabel(panel, "Label14", kDailyHeading);
    m_label14->setFont(scaledFont(font(), 1.15, true));
    column->addWidget(m_label14);

    // The three charts share one place; Label15 stands there when a month is empty.
    auto* place = new QGridLayout;
    place->setContentsMargins(0, 0, 0, 0);
    // All three charts sit in the same grid cell, and the code shows at most one of them at a
    // time.
    m_chart[0] = makeChartView("MSChart1", panel);
    m_chart[1] = makeChartView("MSChart2", panel);
    m_chart[2] = makeChartView("MSChart3", panel);
    for (QChartView* view : m_chart) {
        place->addWidget(view, 0, 0);
        view->hide();
        // Each view passes its own pointer, so the menu knows which chart to save.
        connect(view, &QWidget::customContextMenuRequested, this,
                [this, view](const QPoint& at) { offerChartMenu(view, at); });
    }
    m_label15 = makeLabel(panel, "Label15", QStringLiteral("Sorry, keine Daten vorhanden."));
    m_label15->setFont(scaledFont(font(), 1.3, true));
    m_label15->setAlignment(Qt::AlignCenter);
    m_label15->setStyleSheet(QStringLiteral("color: #7a1f1f;"));
    m_label15->hide();
    // The "no data" label sits in the same cell and is shown only when a month has no log lines.
    place->addWidget(m_label15, 0, 0);
    place->setRowStretch(0, 1);
    column->addLayout(place, 1);

    m_pic3 = new QFrame(panel);
    m_pic3->setObjectName(QStringLiteral("pic3"));
    m_pic3->setFrameShape(QFrame::StyledPanel);
    m_pic3->setStyleSheet(QStringLiteral("#pic3 { background: #eef3f9; }"));
    auto* picRow = new QHBoxLayout(m_pic3);
    picRow->setContentsMargins(8, 4, 8, 4);
    m_label19 = makeLabel(m_pic3, "Label19");
    m_label19->setFont(scaledFont(font(), 1.0, true));
    picRow->addWidget(m_label19);
    m_pic3->hide();
    column->addWidget(m_pic3);

    auto* controls = new QHBoxLayout;
    controls->setSpacing(16);
    // The button starts as the offer of the hour chart, which matches the daily chart shown first.
    m_command1 = new QPushButton(kHourChart, panel);
    m_command1->setObjectName(QStringLiteral("Command1"));
    m_command1->setMinimumWidth(150);
    m_command1Box = pickerBox(QStringLiteral("Gesamter Monat Durchschnitt"), m_command1, panel);
    m_combo1 = new QComboBox(panel);
    m_combo1->setObjectName(QStringLiteral("Combo1"));
    m_combo1->setMinimumWidth(230);
    m_combo1->setMaxVisibleItems(16);
    m_combo1Box = pickerBox(QStringLiteral("bestimmter Tag im Monat"), m_combo1, panel);
    m_combo2 = new QComboBox(panel);
    m_combo2->setObjectName(QStringLiteral("Combo2"));
    m_combo2->setMinimumWidth(200);
    m_combo2Box = pickerBox(QStringLiteral("Wochentag Vergleich"), m_combo2, panel);
    controls->addWidget(m_command1Box);
    controls->addWidget(m_combo1Box);
    controls->addWidget(m_combo2Box);
    controls->addStretch(1);
    column->addLayout(controls);

    connect(m_command1, &QPushButton::clicked, this, &LogForm::Command1_Click);
    connect(m_combo1, &QComboBox::activated, this, &LogForm::Combo1_Click);
    connect(m_combo2, &QComboBox::activated, this, &LogForm::Combo2_Click);
    return panel;
}

// Charts are numbered from 1: 1, 2 and 3 give the daily, hourly average and day or weekday chart;
// any other number gives nullptr.
QChartView* LogForm::MSChart(int number) const {
    return number >= 1 && number <= 3 ? m_chart[number - 1] : nullptr;
}

// Finds a label by its object name and returns nullptr when there is none.
QLabel* LogForm::label(const char* objectName) const {
    return findChild<QLabel*>(QLatin1StringView(objectName));
}

// The texts of the keys in the last counting, so they are only meaningful while m_lines still
// holds the lines counted.
QStringList LogForm::gastlist() const {
    QStringList keys;
    for (const VisitKey& key : m_counts.gastlist)
        keys << key.text();
    return keys;
}

QStringList LogForm::gastwlist() const {
    QStringList keys;
    for (const VisitKey& key : m_counts.gastwlist)
        keys << key.text();
    return keys;
}

// ---- Loading -------------------------------------------------------------------------

void LogForm::Form_Load() {
    // MSChart2 and MSChart3 share the place of MSChart1 (one grid cell).
    m_licname->setText(m_sources.branchLabel ? m_sources.branchLabel() : QString());
    m_zeitraum->setPlaceholderText(QStringLiteral("bitte Zeitraum auswählen"));
    const QDate today = m_sources.clock.today();
    m_zeitraum->clear();
    // The quick list is built from today's date, and the caption names the current year.
    m_zeitraum->addItems(quickPeriodEntries(today));
    m_label1->setText(QStringLiteral("Schnellauswahl ") + QString::number(today.year()));
    m_monatA->clear();
    m_monatA->addItems(monthNames());
    m_jahrA->clear();
    m_jahrA->addItems(yearEntries(today));

    // While the flag is 1, choosing row 0 runs Zeitraum_Click only as far as clearing the display:
    // it loads nothing and leaves row 0 as the choice the first timer tick loads. The month and
    // year pickers are cleared under the same flag so that they trigger no load either.
    m_loadingFlag = 1;
    chooseZeitraum(0);
    m_monatA->setCurrentIndex(-1);
    m_jahrA->setCurrentIndex(-1);
    m_loadingFlag = 0;
}

void LogForm::Timer1_Timer() {
    // Its turn comes again after the wait.
    if (waitRunning())
        return;
    // The timer stops itself, so the load happens once; it runs the quick period still chosen, row
    // 0 unless the user changed it.
    m_timer1.stop();
    Zeitraum_Click();
}

void LogForm::RX_Click() {
    // The timer stops first so that no tick starts a load while the window is closing.
    m_timer1.stop();
    close();
}

// Back to the starting layout: no chart, no banner, no chart controls, the daily heading and the
// button offering the hour chart.
void LogForm::resetDisplay() {
    m_label15->hide();
    m_serverStatus->hide();
    hideCharts();
    m_command1->hide();
    m_command1Box->hide();
    m_combo1->hide();
    m_combo1Box->hide();
    m_combo2->hide();
    m_combo2Box->hide();
    m_command1->setText(kHourChart);
    m_label14->setText(kDailyHeading);
}

void LogForm::hideCharts() {
    for (QChartView* view : m_chart)
        view->hide();
    m_pic3->hide();
}

// Sets the row and runs its handler as a user's choice would, since setCurrentIndex does not emit
// activated.
void LogForm::choose(QComboBox* picker, int row, void (LogForm::*click)()) {
    picker->setCurrentIndex(row);
    (this->*click)();
}

void LogForm::chooseZeitraum(int row) {
    choose(m_zeitraum, row, &LogForm::Zeitraum_Click);
}

void LogForm::chooseMonth(int row) {
    choose(m_monatA, row, &LogForm::MonatA_Click);
}

void LogForm::chooseYear(int row) {
    choose(m_jahrA, row, &LogForm::JahrA_Click);
}

void LogForm::Zeitraum_Click() {
    // The marker and the reset happen even during Form_Load; only the load itself waits for the
    // flag.
    m_auswahlH->setText(QStringLiteral("0"));
    resetDisplay();
    if (m_loadingFlag == 1)
        return;
    const int row = m_zeitraum->currentIndex();
    if (row < 0)
        return;
    const QString entry = m_zeitraum->currentText();
    // A row quickPeriod cannot turn into a period leaves the display cleared and nothing loaded.
    const std::optional<LogPeriod> period = quickPeriod(row, entry, m_sources.clock.today());
    if (!period)
        return;
    // The month and year pickers name no other month than the one shown.
    m_monatA->setCurrentIndex(-1);
    m_jahrA->setCurrentIndex(-1);
    m_label10->setText(QStringLiteral("Gäste - ") + entry);
    m_zeitr->setText(periodLabel(*period));
    loadPeriod(*period);
}

void LogForm::MonatA_Click() {
    // A load needs both a month and a year chosen and no Form_Load in progress.
    if (m_jahrA->currentIndex() < 0 || m_monatA->currentIndex() < 0 || m_loadingFlag != 0)
        return;
    m_auswahlH->setText(QStringLiteral("1"));
    resetDisplay();
    // The quick picker no longer names the month shown.
    m_zeitraum->setCurrentIndex(-1);
    // The month comes from the row, row 0 being month 1; the year comes from the picker's text.
    const LogPeriod period{m_jahrA->currentText().toInt(), m_monatA->currentIndex() + 1};
    const QString text = QString::number(period.month) + QStringLiteral(" / ") + m_jahrA->currentText();
    m_label10->setText(QStringLiteral("Gäste - ") + text);
    m_zeitr->setText(QStringLiteral("Monat - ") + text);
    loadPeriod(period);
}

void LogForm::JahrA_Click() {
    // Choosing a year only loads once a month has been chosen as well.
    if (m_monatA->currentIndex() >= 0 && m_loadingFlag == 0)
        MonatA_Click();
}

void LogForm::loadPeriod(const LogPeriod& period) {
    m_ntxt->clear();
    m_list1->clear();
    m_counts = LogCounts{}; // its keys point into the lines
    m_lines = LogLines{};
    // The branch chosen in the main window now is the one evaluated: its label, key
    // and guests as they are at this load, whatever is chosen there afterwards.
    m_period = period;
    // Missing sources give an empty key, an empty guest list and an empty label, not a failure.
    m_loadedKey = m_sources.branchKey ? m_sources.branchKey() : QString();
    m_loadedGuests = m_sources.guests ? m_sources.guests() : GuestList();
    m_licname->setText(m_sources.branchLabel ? m_sources.branchLabel() : QString());
    // repaint draws the "please wait" label at once, before the fetch holds the window up.
    m_mom->show();
    m_mom->repaint();
    Fetch_log(period);
    m_mom->hide();
    // The date and weekday pickers are refilled after every load, including a failed one.
    Fill_days();
}

void LogForm::Fetch_log(const LogPeriod& period) {
    // All seven counters go back to "0" first, so a failed or empty month shows no numbers from
    // the last one.
    for (QLabel* counter :
         {static_cast<QLabel*>(m_gg), static_cast<QLabel*>(m_ge), static_cast<QLabel*>(m_gs),
          static_cast<QLabel*>(m_gg2), static_cast<QLabel*>(m_gos), static_cast<QLabel*>(m_gms),
          static_cast<QLabel*>(m_gw)})
        counter->setText(QStringLiteral("0"));
    // The download and the reading of a month's log run off the window's thread.
    LogFetch fetch;
    // The lambda writes fetch by reference; fetch is read below once runWaiting has returned.
    runWaiting(m_sources.waiter, QStringLiteral("Logdatei wird gelesen …"), [&] {
        fetch = fetchLog(m_sources.server, m_sources.account, m_sources.folders, period, m_loadedKey);
    });
    m_lastOutcome = fetch.outcome;
    switch (fetch.outcome) {
    // The period label is replaced by the "no data" text, which Fill_days then reads as the
    // period.
    case LogFetch::Outcome::NoData:
        m_zeitr->setText(kNoData);
        return;
    case LogFetch::Outcome::Unreachable:
        // Not an empty month: nothing is known about it.
        m_serverStatus->setText(QStringLiteral("Server nicht erreichbar – die Logdatei konnte nicht geladen "
                                               "werden. Bitte später erneut versuchen."));
        m_serverStatus->show();
        return;
    // Both cases go to Read_log, which tells them apart by whether any line was read.
    case LogFetch::Outcome::Lines:
    case LogFetch::Outcome::NoLines:
        Read_log(std::move(fetch));
        return;
    }
}

void LogForm::Read_log(LogFetch fetch) {
    m_lines = std::move(fetch.lines);
    // An empty month shows the "no data" label and hides every chart control. Counters stay at "0"
    // and no chart is drawn.
    if (m_lines.isEmpty()) {
        m_label15->show();
        m_command1->hide();
        m_command1Box->hide();
        m_combo1->hide();
        m_combo1Box->hide();
        m_combo2->hide();
        m_combo2Box->hide();
        return;
    }
    Count_log();
    m_command1Box->show();
    m_command1->show();
    m_combo1Box->show();
    m_combo1->show();
    m_combo2Box->show();
    m_combo2->show();
}

// ---- Counting and names ------------------------------------------------------------------

void LogForm::Count_log() {
    // Registered guests are counted from the guest list taken at this load, not from the log.
    m_ftotal->setText(QString::number(m_loadedGuests.size()));
    // The counting also runs through runWaiting; the lambda stores its result in m_counts.
    runWaiting(m_sources.waiter, QStringLiteral("Logdatei wird ausgewertet …"),
               [this] { m_counts = countLog(m_lines); });
    // After the counters comes the daily chart, which is shown. The hourly average chart is filled
    // now but stays hidden until Command1 asks for it.
    showCounters();
    drawDailyChart();
    fillHourAverageChart();
}

void LogForm::showCounters() {
    m_gg->setText(QString::number(m_counts.checks));
    m_ge->setText(QString::number(m_counts.admitted));
    m_gs->setText(QString::number(m_counts.refused));
    m_gg2->setText(QString::number(m_counts.unique()));
    m_gos->setText(QString::number(m_counts.withoutBlock));
    m_gms->setText(QString::number(m_counts.withBlock));
    m_gw->setText(QString::number(m_counts.returning()));
}

void LogForm::GG2_Click() {
    showNames(NameGroup::All);
}
void LogForm::GMS_Click() {
    showNames(NameGroup::Blocked);
}
void LogForm::GOS_Click() {
    showNames(NameGroup::NotBlocked);
}
void LogForm::GW_Click() {
    showNames(NameGroup::Returning);
}

void LogForm::showNames(NameGroup group) {
    // The names come from the counting and the guest list of the last load, whatever the main
    // window has chosen since.
    const NameList list = nameList(group, m_counts, m_loadedGuests);
    m_list1->clear();
    m_ntxt->setText(list.heading);
    m_list1->addItems(list.lines);
}

// ---- Charts ----------------------------------------------------------------------------

void LogForm::drawDailyChart() {
    QStringList rows;
    auto* refused = new QBarSet(QStringLiteral("Gesperrt"));
    auto* admitted = new QBarSet(QStringLiteral("Einlässe"));
    refused->setColor(kRefusedColour);
    admitted->setColor(kAdmittedColour);
    // One row per day of the period, labelled "1" to its last day. The per-day arrays are indexed
    // by the day number itself, so this loop does not read index 0.
    const int days = daysInPeriod(m_period);
    for (int r = 1; r <= days; ++r) {
        rows << QString::number(r);
        refused->append(double(m_counts.refusedPerDay[size_t(r)]));
        admitted->append(double(m_counts.admittedPerDay[size_t(r)]));
    }
    // Two sets, refused first, so the chart shows a legend and uses the wider bar width.
    fillChart(m_chart[0], rows, {refused, admitted}, true);
    m_chart[0]->show();
}

void LogForm::fillHourAverageChart() {
    auto* average = new QBarSet(QStringLiteral("Prüfungen je Stunde (Monatsdurchschnitt)"));
    average->setColor(kAverageColour);
    for (int r = 1; r <= 24; ++r)
        average->append(double(m_counts.checksPerHour[size_t(r - 1)]) / 31.0);
    fillChart(m_chart[1], hourCategories(), {average}, false);
}

void LogForm::Command1_Click() {
    m_chart[2]->hide();
    m_pic3->hide();
    // The button's text decides the direction of the toggle. Showing the hour chart turns the
    // button into the offer of the day chart, and the other way round.
    if (m_command1->text() == kHourChart) {
        m_chart[0]->hide();
        m_chart[1]->show();
        m_label14->setText(kAverageHeading);
        m_command1->setText(kDayChart);
    } else {
        m_chart[0]->show();
        m_chart[1]->hide();
        m_label14->setText(kDailyHeading);
        m_command1->setText(kHourChart);
    }
}

void LogForm::Fill_days() {
    m_combo1->clear();
    m_combo1->setPlaceholderText(QStringLiteral("bitte Datum auswählen"));
    // Both pickers are emptied first, so a period label that does not parse leaves them empty with
    // only their placeholders.
    m_combo1->setCurrentIndex(-1);
    m_combo2->clear();
    m_combo2->setPlaceholderText(QStringLiteral("bitte Wochentag auswählen"));
    m_combo2->setCurrentIndex(-1);
    const std::optional<LogPeriod> period = parsePeriodLabel(m_zeitr->text());
    if (!period)
        return;
    m_combo2->addItems(weekdayPickerNames());
    // Adding items to an empty combo box selects the first one, so the selection is cleared again
    // to show the placeholder.
    m_combo2->setCurrentIndex(-1);
    m_combo1->addItems(dateEntries(*period));
    m_combo1->setCurrentIndex(-1);
}

void LogForm::chooseDate(int row) {
    choose(m_combo1, row, &LogForm::Combo1_Click);
}

void LogForm::chooseWeekday(int row) {
    choose(m_combo2, row, &LogForm::Combo2_Click);
}

void LogForm::Combo1_Click() {
    if (m_combo1->currentIndex() < 0)
        return;
    const QString entry = m_combo1->currentText();
    // The date is the text before the first comma: an entry "X, Y" gives "X". An entry with no
    // comma is taken whole, since left(-1) returns the whole string.
    Chart_day(entry.left(entry.indexOf(u',')));
}

void LogForm::Combo2_Click() {
    if (m_combo2->currentIndex() < 0)
        return;
    // The weekday is passed by its row in the picker.
    Chart_weekday(m_combo2->currentIndex());
}

void LogForm::Chart_day(const QString& date) {
    hideCharts();
    // A single date is remembered as the dates the third chart shows.
    m_listDatum = {date};
    m_label14->setText(QStringLiteral("Einlass Diagramm - nach Uhrzeit am ") + date);
    const std::array<qint64, 24> hours = hourCountsOn(m_lines, date);
    auto* set = new QBarSet(date);
    set->setColor(kAverageColour);
    for (qint64 count : hours)
        set->append(double(count));
    fillChart(m_chart[2], hourCategories(), {set}, true);
    m_chart[2]->show();
}

void LogForm::Chart_weekday(int row) {
    hideCharts();
    QStringList entries;
    // All date entries of the month, in picker order, are handed on; weekdayDates picks out those
    // of the chosen weekday.
    for (int i = 0; i < m_combo1->count(); ++i)
        entries << m_combo1->itemText(i);
    m_listDatum = weekdayDates(entries, row);
    const QString name = m_combo2->itemText(row);
    m_label19->setText(weekdayLabel(name, m_listDatum));
    const QList<std::array<qint64, 24>> counts = hourCountsOn(m_lines, m_listDatum);
    QList<QBarSet*> sets;
    for (qsizetype j = 0; j < m_listDatum.size(); ++j) {
        auto* set = new QBarSet(m_listDatum.at(j));
        // Colours go by position and start over after the fifth date.
        set->setColor(kDateColours[j % std::size(kDateColours)]);
        for (qint64 count : counts.at(j))
            set->append(double(count));
        sets << set;
    }
    fillChart(m_chart[2], hourCategories(), sets, true);
    m_chart[2]->show();
    // The strip below the chart names the weekday and its dates through Label19.
    m_pic3->show();
    m_label14->setText(QStringLiteral("Einlass Diagramm / Wochentag"));
}

// ---- Saving a chart ----------------------------------------------------------------------

void LogForm::offerChartMenu(QChartView* view, const QPoint& at) {
    // Only the chart currently shown offers the menu, since hidden charts share its place.
    if (!view->isVisible())
        return;
    QMenu menu(this);
    QAction* save = menu.addAction(QStringLiteral("Diagramm speichern..."));
    // exec blocks until the menu closes; anything but the save action, including no choice, saves
    // nothing.
    if (menu.exec(view->mapToGlobal(at)) == save)
        saveChart(view);
}

void LogForm::saveChart(QChartView* view) {
    const std::optional<LogPeriod> period = parsePeriodLabel(m_zeitr->text());
    // The suggested name is built from the branch key of the load and, when the label parses, year
    // and two-digit month: key B12 and month 3 give "Einlass_B12_<year>_03.png".
    QString name = QStringLiteral("Einlass_") + m_loadedKey;
    if (period)
        name += QStringLiteral("_%1_%2").arg(period->year).arg(period->month, 2, 10, QLatin1Char('0'));
    name += QStringLiteral(".png");
    // With no pictures folder known, the home folder is suggested.
    QString folder = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (folder.isEmpty())
        folder = QDir::homePath();

    QFileDialog dialog(this, QStringLiteral("Diagramm speichern"), folder + u'/' + name,
                       QStringLiteral("PNG-Bild (*.png)"));
    dialog.setObjectName(QStringLiteral("saveChartDialog"));
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    dialog.setDefaultSuffix(QStringLiteral("png"));
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    // Cancelling, or accepting with no file selected, saves nothing.
    if (Dialogs::runModal(dialog) != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return;
    const QString file = dialog.selectedFiles().constFirst();
    // The view is captured as it stands on screen; a failed save names the file in an error
    // dialog.
    if (!view->grab().save(file, "PNG"))
        Dialogs::error(this, QStringLiteral("Fehler"),
                       QStringLiteral("Das Diagramm konnte nicht gespeichert werden:\n") + file);
}

} // namespace korvalo
