/*
 * Checks the curly-brace message framer in both of its modes, using fixed inputs and whole streams
 * cut into random pieces. Byte mode wraps a payload in start and end bytes, escapes framing bytes,
 * can append a checksum, and keeps that checksum on the frames it reads back. Text mode splits at
 * braces and line ends, trims and drops empty pieces, and emits messageReceived for each message
 * it returns. Every parse call keeps unfinished input in the parser, so the tests feed one parser
 * many pieces and expect the same messages as from one whole read. The tests also check that
 * pending input stays bounded and that splitting takes linear time.
 */
#include "ApparatusTestMain.h"
#include "CurlyMessageParser.h"

#include <QElapsedTimer>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTest>

using namespace Qt::StringLiterals;

class TestCurlyMessageParser : public QObject
{
    Q_OBJECT

private:
    // Feeds the stream through parseUtf8 in pieces of 1 to 8 bytes, since bounded's upper bound is
    // exclusive. One parser is used for all pieces so that unfinished input carries over between
    // calls. For the ASCII stream this also checks that parseUtf8 splits the same way parseText
    // does.
    static QStringList parseInChunks(const QByteArray& stream, QRandomGenerator& random)
    {
        CurlyMessageParser parser;
        QStringList messages;
        qsizetype at = 0;
        while (at < stream.size()) {
            const qsizetype length = random.bounded(1, 9);
            messages += parser.parseUtf8(stream.mid(at, length));
            at += length;
        }
        return messages;
    }

private slots:
    void framesWithoutChecksumLeaveTheSumAlone()
    {
        // With the third argument false, no checksum byte is added. With the second argument
        // false, no braces are added, as the "sn" case below shows.
        QCOMPARE(CurlyMessageParser::frame("off", true, false), QByteArray("{off}"));
        QCOMPARE(CurlyMessageParser::frame("sn", true, false), QByteArray::fromHex("7b736e7d"));
        QCOMPARE(CurlyMessageParser::frame("sn", false, false), QByteArray("sn"));
        // A payload whose sum would be an escaped byte gets no escape before the end byte.
        QCOMPARE(CurlyMessageParser::frame(QByteArray::fromHex("a3"), true, false), QByteArray::fromHex("7ba37d"));
    }

    void framesWithChecksumSumToZero()
    {
        // The checksum is the byte that brings the payload sum to zero. For "sn", 0x73 + 0x6E =
        // 0xE1, so the added byte is 0x100 - 0xE1 = 0x1F.
        QCOMPARE(CurlyMessageParser::frame("sn", true, true), QByteArray::fromHex("7b736e1f7d"));
        // frameMessage adds a checksum. Here 0x0D + 0x00 + 0x02 = 0x0F gives 0xF1, and the single
        // byte 0xF2 gives 0x0E.
        QCOMPARE(CurlyMessageParser::frameMessage(QByteArray::fromHex("0d0002")), QByteArray::fromHex("7b0d0002f17d"));
        QCOMPARE(CurlyMessageParser::frameMessage(QByteArray::fromHex("f2")), QByteArray::fromHex("7bf20e7d"));
        // checksum can also be called on its own, and it returns just that completing byte.
        QCOMPARE(CurlyMessageParser::checksum(QByteArray::fromHex("0a00001e1e1e000000e8031905")), quint8(0x93));
    }

    void escapesFramingBytes()
    {
        // 0x7D in the payload, then a checksum that is 0x5C itself: (0 - 0x7D - 0x27) mod 256.
        QCOMPARE(CurlyMessageParser::frame(QByteArray::fromHex("7d27"), true, true),
                 QByteArray::fromHex("7b5c5d275c7c7d"));
        // Start and escape bytes in the payload are escaped too. Each framing byte becomes 0x5C
        // followed by a second byte, so the frame grows by one byte per escaped byte.
        QCOMPARE(CurlyMessageParser::frame(QByteArray::fromHex("7b5c"), true, false),
                 QByteArray::fromHex("7b5c5b5c7c7d"));
        // Line ends and NUL pass as they are.
        QCOMPARE(CurlyMessageParser::frame(QByteArray("a\r\n\0b", 5), false, false), QByteArray("a\r\n\0b", 5));
    }

    void framesLongPayloadsWhole()
    {
        const QByteArray payload(300, 'x');
        const QByteArray framed = CurlyMessageParser::frame(payload, true, true);
        // The frame is 300 payload bytes plus start, checksum and end. The checksum is 300 * 0x78
        // = 36000, which is 0xA0 mod 256, giving 0x60. That is not a framing byte, so nothing is
        // escaped and no length limit splits the frame.
        QCOMPARE(framed.size(), 303);
        // parseBytes keeps the checksum as the last byte, so left(300) removes it. value(0) gives
        // an empty array if no frame came back, so the comparison fails instead of crashing.
        QCOMPARE(CurlyMessageParser().parseBytes(framed).value(0).left(300), payload);
    }

    void textModeSplitsAtBracesAndLineEnds()
    {
        CurlyMessageParser parser;
        QSignalSpy spy(&parser, &CurlyMessageParser::messageReceived);
        // parseText both returns the messages and emits messageReceived for each one, so the spy
        // must grow along with the returned lists.
        QCOMPARE(parser.parseText("{sn=S42612537}\r\n"), QStringList{"sn=S42612537"});
        QCOMPARE(spy.count(), 1);
        QCOMPARE(spy.at(0).at(0).toString(), QString("sn=S42612537"));

        // A piece with no separator yet is held back. The next call joins it to the following text
        // before splitting.
        QCOMPARE(parser.parseText("x:12,y:"), QStringList());
        QCOMPARE(parser.parseText("-3,z:4\r\n"), QStringList{"x:12,y:-3,z:4"});

        QCOMPARE(parser.parseText("{}"), QStringList());
        QCOMPARE(parser.parseText("\r\n\r\n"), QStringList());
        // Leading blanks and empty pieces give no message. A backslash has no escape meaning in
        // text mode and stays in the message.
        QCOMPARE(parser.parseText("  {a}{b}\nc\\d}"), (QStringList{"a", "b", "c\\d"}));
        // This is one message from the first call, one from the joined pieces and three from the
        // last call. The empty and blank-line inputs add none.
        QCOMPARE(spy.count(), 5);
    }

    void textInRandomChunksGivesTheSameMessages()
    {
        const QByteArray stream = "{iamkestrum}\r\n{sn=S42612537}\r\n{version=4.2.1}\r\nS,1,2,3\n"
                                  "{v=5}{}\r\n\r\n  x:1,y:2  \n{sound=B,4000}";
        // The whole-stream result is checked against a fixed list first, so the chunked rounds
        // compare against known output. The fixed seed makes any failing cut sequence repeat.
        const QStringList whole = CurlyMessageParser().parseText(QString::fromLatin1(stream));
        QCOMPARE(whole, (QStringList{"iamkestrum", "sn=S42612537", "version=4.2.1", "S,1,2,3", "v=5", "x:1,y:2",
                                     "sound=B,4000"}));
        QRandomGenerator random(20240611);
        for (int round = 0; round < 200; ++round)
            QCOMPARE(parseInChunks(stream, random), whole);
    }

    // Reads end anywhere, also inside a character: framing is found in the bytes, and each
    // message is decoded on its own, so a cut character never eats the brace after it.
    void utf8InRandomChunksGivesTheSameMessages()
    {
        // The stream holds valid multibyte characters, stray bytes between frames, a cut character
        // before a brace, and an invalid byte inside a frame. It ends with an unfinished
        // character.
        const QByteArray stream = "{sn=\xc3\xa9t\xc3\xa9}\r\n\xe2{x:1}\xf0\x9f{mouse \xf0\x9f\x90\xad}"
                                  "junk\xc3}{v=\xff"
                                  "2}\n\xe2\x82";
        const QStringList expected{u"sn=\u00e9t\u00e9"_s, u"\ufffd"_s,     u"x:1"_s,      u"\ufffd\ufffd"_s,
                                   u"mouse \U0001F42D"_s, u"junk\ufffd"_s, u"v=\ufffd2"_s};
        // The expected list shows that invalid or stray bytes become U+FFFD, and that stray bytes
        // outside braces still form a message of their own.
        CurlyMessageParser whole;
        QSignalSpy spy(&whole, &CurlyMessageParser::messageReceived);
        QCOMPARE(whole.parseUtf8(stream), expected);
        QCOMPARE(spy.count(), expected.size());
        // A character cut at the end of a read is whole once the rest arrives.
        QCOMPARE(whole.parseUtf8("\xac}"), QStringList{u"\u20ac"_s});
        QRandomGenerator random(20240612);
        for (int round = 0; round < 500; ++round)
            QCOMPARE(parseInChunks(stream, random), expected);
    }

    // A thousand reads of 1000 characters with no separator must not let the pending text grow
    // past MaxPendingLength.
    void textWithoutSeparatorsIsCapped()
    {
        CurlyMessageParser parser;
        const QString garbage(1000, QLatin1Char('g'));
        for (int i = 0; i < 1000; ++i)
            QVERIFY(parser.parseText(garbage).isEmpty());
        QVERIFY(parser.pendingText().size() <= CurlyMessageParser::MaxPendingLength);
        // The overlong piece is dropped up to its separator; the stream then recovers.
        QCOMPARE(parser.parseText("tail}{sn=S1}"), QStringList{"sn=S1"});
        // A message of exactly MaxPendingLength characters is still returned whole, so the cap
        // allows that length.
        QCOMPARE(parser.parseText(QString(CurlyMessageParser::MaxPendingLength, QLatin1Char('a')) + "}"),
                 QStringList{QString(CurlyMessageParser::MaxPendingLength, QLatin1Char('a'))});
    }

    void textSplittingIsLinear()
    {
        // Many separators after a long run of text: a search from the start for every separator
        // kind at every step would take quadratic time here.
        const QString input = QString(2000, QLatin1Char('a'))
                                  .append(QString(500000, QLatin1Char('}')))
                                  .append(QString(500000, QLatin1Char('\n')));
        CurlyMessageParser parser;
        QElapsedTimer timer;
        timer.start();
        // All the separators give empty pieces, which are dropped, so only the run of 'a' comes
        // back. The two-second bound catches quadratic rescans over the million separators.
        QCOMPARE(parser.parseText(input).size(), 1);
        QVERIFY2(timer.elapsed() < 2000, qPrintable(QString::number(timer.elapsed())));
    }

    void byteModeUnescapesFrames()
    {
        CurlyMessageParser parser;
        // messageBytesReceived is the byte-mode counterpart of messageReceived, and it fires once
        // per returned frame.
        QSignalSpy spy(&parser, &CurlyMessageParser::messageBytesReceived);
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b61627d")), QList<QByteArray>{"ab"});
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b615c5d7d")), QList<QByteArray>{"a}"});
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b7d")), QList<QByteArray>());
        // An escape byte directly before the end byte is dropped, and the frame still ends there.
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b615c7d")), QList<QByteArray>{"a"});
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b5c7d")), QList<QByteArray>());
        // Three frames come back: the plain one, the unescaped one and the one with the trailing
        // escape. The empty frame and the frame with only an escape emit nothing.
        QCOMPARE(spy.count(), 3);
    }

    void byteModeDropsNoiseBetweenFrames()
    {
        CurlyMessageParser parser;
        // Bytes before a start byte are discarded.
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("78797b61627d")), QList<QByteArray>{"ab"});
        // An unfinished frame stays pending and returns nothing yet.
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b6162")), QList<QByteArray>());
        // A start byte in the middle of a frame means the old frame was cut: begin afresh.
        QCOMPARE(parser.parseBytes(QByteArray::fromHex("7b63647d")), QList<QByteArray>{"cd"});
    }

    void byteModeKeepsChecksumAndSurvivesChunking()
    {
        QByteArray stream;
        // The second payload holds all three framing bytes, so random cuts also fall between an
        // escape byte and the byte it escapes.
        const QList<QByteArray> payloads{QByteArray::fromHex("0d9002533432363132353337"),
                                         QByteArray::fromHex("0d00047b7d5c00"), QByteArray::fromHex("0a")};
        QList<QByteArray> expected;
        for (const QByteArray& payload : payloads) {
            stream += CurlyMessageParser::frameMessage(payload);
            // The parser returns each payload with its checksum byte still appended, so the
            // expected frames add it the same way.
            expected.append(payload + char(CurlyMessageParser::checksum(payload)));
        }
        QRandomGenerator random(7);
        for (int round = 0; round < 200; ++round) {
            CurlyMessageParser parser;
            QList<QByteArray> frames;
            for (qsizetype at = 0; at < stream.size();) {
                // Each round uses a new parser and cuts of 1 to 5 bytes, so every round starts
                // from an empty pending buffer.
                const qsizetype length = random.bounded(1, 6);
                frames += parser.parseBytes(stream.mid(at, length));
                at += length;
            }
            QCOMPARE(frames, expected);
        }
    }

    void byteModeCapsAnEndlessFrame()
    {
        CurlyMessageParser parser;
        QVERIFY(parser.parseBytes("{" + QByteArray(100000, 'z')).isEmpty());
        // A frame with no end byte is capped at MaxPendingLength instead of growing with the
        // input.
        QVERIFY(parser.pendingBytes().size() <= CurlyMessageParser::MaxPendingLength);
        // The end of the overlong frame yields nothing. The next complete frame shows the parser
        // has recovered.
        QCOMPARE(parser.parseBytes("}"), QList<QByteArray>());
        QCOMPARE(parser.parseBytes("{ok}"), QList<QByteArray>{"ok"});
    }
};

KESTRUM_APPARATUS_TEST_MAIN(TestCurlyMessageParser, QCoreApplication)
#include "tst_curlymessageparser.moc"
