/*
 * Tests SerialManagerStatusWidget::buildStatusText, which renders the given time in Qt::TextDate
 * form and then an HTML table with one row per enumerated port. Each row shows the port's owner,
 * whether it is open, its baud rate, its manufacturer and its description. In these cases a probe
 * borrow's owner is shown in #F90, the owner of an open port in #159 and the owner of a closed one
 * in #915. An open port is shown as a green "@", a held but closed port as "-" and an unheld port
 * as a red "X". Rows are sorted by port name as text and every reported text is HTML-escaped; the
 * widget also refreshes by itself.
 */
#include "ApparatusTestMain.h"
#include "ApparatusThread.h"
#include "CurlyKestrum.h"
#include "KestrumConstants.h"
#include "ScriptedBoard.h"
#include "SerialManagerStatusWidget.h"
#include "SerialPortManager.h"
#include "SerialPortOverseer.h"

#include <QDateTime>
#include <QPointer>
#include <QRegularExpression>
#include <QSerialPort>
#include <QTest>

namespace {

// A fixed time keeps the leading time text the same on every run.
const QDateTime fixedTime(QDate(2026, 4, 12), QTime(10, 30, 0));

// The row of one port in the view's text.
QString rowOf(const QString& text, const QString& portName)
{
    // The name is escaped the same way the view escapes it, so that a name containing markup still
    // matches its row.
    const QString start = QStringLiteral("<tr><td>") + portName.toHtmlEscaped() + QStringLiteral("</td>");
    const qsizetype at = text.indexOf(start);
    if (at < 0)
        return QString();
    // Returns the row up to and including "</tr>"; the 5 is the length of that tag. For a row
    // starting at index 10 whose "</tr>" starts at 50, mid(10, 45) ends at index 54, the tag's
    // last character.
    return text.mid(at, text.indexOf(QStringLiteral("</tr>"), at) + 5 - at);
}

void addNamedPort(const QString& name, const QString& description, const QString& manufacturer)
{
    SerialPortEnumerator::addExtraPort(
        SerialPortEntry{name, QStringLiteral("/dev/") + name, description, manufacturer, QString()});
}

} // namespace

class TestPortStatus : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void headerAndLayout();
    void portBorrowedByProber();
    void portHeldOpenByDevice();
    void portHeldButClosed();
    void portOfAnAdoptedChamber();
    void portNobodyHolds();
    void rowsInTextOrderOfNames();
    void reportedTextsAreEscaped();
    void widgetRefreshesByItself();
};

void TestPortStatus::initTestCase()
{
    SerialPortEnumerator::setSystemPortsIncluded(false);
}

void TestPortStatus::cleanup()
{
    SerialPortEnumerator::clearExtraPorts();
}

void TestPortStatus::headerAndLayout()
{
    // With system ports left out and no extra ports, the table has only its header row, whose
    // first cell is empty.
    const QString text = SerialManagerStatusWidget::buildStatusText(fixedTime);
    const QString header = QStringLiteral("<th style=\"background: #000; color: #FFF; text-align: left\">");
    QCOMPARE(text, fixedTime.toString(Qt::TextDate) + "<br><table border=1 cellspacing=0 cellpadding=5><tr>" + header
                       + "</th>" + header + "Type</th>" + header + "Open</th>" + header + "BaudRate</th>" + header
                       + "Manufacturer</th>" + header + "Description</th></tr></table>");
}

void TestPortStatus::portBorrowedByProber()
{
    ScriptedBoard board(QStringLiteral("Door unit"), QStringLiteral("Kestrum"));
    SerialPortOverseer overseer;
    overseer.registerDeviceType("KestrumDoor", "{whois}\r\n", "{iamdoor}", 115200, QSerialPort::NoParity,
                                QSerialPort::OneStop);
    // The step borrows the board's port under "_KestrumDoor" and opens it at the type's 115200
    // baud.
    overseer.scan();
    QCOMPARE(
        rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), board.portName()),
        "<tr><td>" + board.portName()
            + "</td><td><span style=\"color:#F90\">_KestrumDoor</span></td>"
              "<td><span style=\"color: #3C0\">@</span></td><td>115200</td><td>Kestrum</td><td>Door unit</td></tr>");
}

void TestPortStatus::portHeldOpenByDevice()
{
    ScriptedBoard board(QStringLiteral("Startle sensor"), QStringLiteral("Kestrum"));
    QSerialPort* port = SerialPortManager::instance()->openPort(board.portName(), "Startle");
    QVERIFY(port);
    port->setBaudRate(19200);
    // openPort only takes ownership, so the port must be opened here before the row can show "@".
    QVERIFY(port->open(QIODevice::ReadWrite));
    const QString row = rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), board.portName());
    QVERIFY2(row.contains("<td><span style=\"color:#159\">Startle</span></td><td><span style=\"color: "
                          "#3C0\">@</span></td><td>19200</td>"),
             qPrintable(row));
    SerialPortManager::instance()->releasePort(port, "Startle");
}

void TestPortStatus::portHeldButClosed()
{
    ScriptedBoard board(QStringLiteral("Chamber"), QStringLiteral("Kestrum"));
    QSerialPort* port = SerialPortManager::instance()->openPort(board.portName(), "ClassicKestrum");
    QVERIFY(port);
    port->setBaudRate(57600);
    // A port that is held but never opened still shows the baud rate set on it, with "-" in the
    // open column.
    const QString row = rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), board.portName());
    QVERIFY2(row.contains("<td><span style=\"color:#915\">ClassicKestrum</span></td><td>-</td><td>57600</td>"),
             qPrintable(row));
    SerialPortManager::instance()->releasePort(port, "ClassicKestrum");
}

// The chamber and its port live in the apparatus thread; the view reads the port there.
void TestPortStatus::portOfAnAdoptedChamber()
{
    ScriptedBoard board(QStringLiteral("Chamber"), QStringLiteral("Kestrum"));
    // The owner name passed here is rendered in the row as KestrumV4.
    QSerialPort* port = board.takePort(KestrumConstants::CurlyKestrumTypeName);
    QVERIFY(port);
    QPointer<CurlyKestrum> chamber = new CurlyKestrum(port);
    // adopt moves the chamber, with its port, into the apparatus thread, yet the row still shows
    // the port as open at 115200.
    QVERIFY(ApparatusThread::adopt(chamber));
    const QString row = rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), board.portName());
    QVERIFY2(row.contains("KestrumV4</span></td><td><span style=\"color: #3C0\">@</span></td><td>115200</td>"),
             qPrintable(row));
    chamber->deleteLater();
    QTRY_VERIFY(chamber.isNull());
    // Once the chamber has been deleted, the row eventually stops naming KestrumV4 as the owner.
    QTRY_VERIFY(!rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), board.portName()).contains("KestrumV4"));
}

void TestPortStatus::portNobodyHolds()
{
    addNamedPort("ttyUSB7", "FT232R USB UART", "FTDI");
    // A port nobody holds has an empty owner cell and an empty baud cell.
    QCOMPARE(rowOf(SerialManagerStatusWidget::buildStatusText(fixedTime), "ttyUSB7"),
             QStringLiteral("<tr><td>ttyUSB7</td><td></td><td><span style=\"color: #C30\">X</span></td><td></td>"
                            "<td>FTDI</td><td>FT232R USB UART</td></tr>"));
}

void TestPortStatus::rowsInTextOrderOfNames()
{
    addNamedPort("COM3", "Three", "M");
    addNamedPort("COM10", "Ten", "M");
    addNamedPort("COM1", "One", "M");
    const QString text = SerialManagerStatusWidget::buildStatusText(fixedTime);
    const qsizetype one = text.indexOf("<td>COM1</td>");
    const qsizetype ten = text.indexOf("<td>COM10</td>");
    const qsizetype three = text.indexOf("<td>COM3</td>");
    QVERIFY(one >= 0 && ten >= 0 && three >= 0);
    // Names are ordered as text, so COM10 comes before COM3 instead of the numeric order.
    QVERIFY(one < ten);
    QVERIFY(ten < three);
}

void TestPortStatus::reportedTextsAreEscaped()
{
    addNamedPort("ttyUSB<1>", "<img src=x onerror=alert(1)> & co", "\"Acme\" <b>");
    const QString text = SerialManagerStatusWidget::buildStatusText(fixedTime);
    QVERIFY(!text.contains("<img"));
    QVERIFY(!text.contains("<b>"));
    // Angle brackets, ampersands and double quotes are escaped in the name, the manufacturer and
    // the description alike.
    QCOMPARE(rowOf(text, "ttyUSB<1>"),
             QStringLiteral("<tr><td>ttyUSB&lt;1&gt;</td><td></td><td><span style=\"color: #C30\">X</span></td>"
                            "<td></td><td>&quot;Acme&quot; &lt;b&gt;</td>"
                            "<td>&lt;img src=x onerror=alert(1)&gt; &amp; co</td></tr>"));
}

void TestPortStatus::widgetRefreshesByItself()
{
    SerialManagerStatusWidget widget;
    QVERIFY(widget.statusText().contains("<table"));
    QVERIFY(!widget.statusText().contains("ttyACM9"));
    addNamedPort("ttyACM9", "Late board", "Kestrum");
    // No refresh is called; the widget must show the new port within 5 s, which is why this file's
    // main uses QApplication.
    QTRY_VERIFY_WITH_TIMEOUT(widget.statusText().contains("<td>ttyACM9</td>"), 5000);
}

KESTRUM_APPARATUS_TEST_MAIN(TestPortStatus, QApplication)
#include "tst_portstatus.moc"
