/*
 * Tests TrackDataFile's on-disk container by building the expected files byte by byte. Each file
 * is a 16-byte little-endian header followed by records. The header holds a fixed leading word,
 * the record count, a description offset that defaults to 0xFFFFFFFF, and a zero word. Each record
 * is an 8-byte prefix (key, then absolute end offset) followed by a payload that QDataStream
 * writes big-endian. Slots either write through open(path, false) or plant bytes directly, then
 * review with open(path, true), which must recover every intact record, report skipped bytes
 * through message() and the GlobalConsole, and leave the file, its inode and its folder as they
 * were, even while a forked process keeps appending.
 */
#include "ApparatusTestMain.h"
#include "GlobalConsole.h"
#include "TestFiles.h"
#include "TrackDataFile.h"
#include "TrackFrame.h"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtEndian>
#include <QtTest>
#include <sys/stat.h>
#include <sys/wait.h>

#include <memory>
#include <unistd.h>

namespace {

// Reads the little-endian 32-bit word at a byte offset, used to inspect header fields and record
// prefixes of files read back; the offset must leave four bytes in the array.
quint32 u32At(const QByteArray& bytes, int offset)
{
    return qFromLittleEndian<quint32>(bytes.constData() + offset);
}

// Four bytes in little-endian order, the byte order of every header field and record prefix;
// le32(25) gives 19 00 00 00.
QByteArray le32(quint32 value)
{
    QByteArray bytes(4, '\0');
    qToLittleEndian(value, bytes.data());
    return bytes;
}

// The writer's own fresh header equals header(0), so the default description offset is what a file
// without a description carries; header(2, 16) instead points at the record placed right after the
// header.
QByteArray header(quint32 count, quint32 descriptionOffset = 0xFFFFFFFF)
{
    return le32(0x01010000) + le32(count) + le32(descriptionOffset) + le32(0);
}

// The end field is absolute, not a length: a record at position 16 with a one-byte payload ends at
// 16 + 8 + 1 = 25, so callers must pass the offset the record will really occupy.
QByteArray record(quint32 key, quint32 position, const QByteArray& payload)
{
    return le32(key) + le32(position + 8 + quint32(payload.size())) + payload;
}

// Every field shifts with seed so round trips can tell records apart, while the image is eight
// fixed bytes, so each such frame streams to the same payload size whatever the seed.
TrackFrame detectedFrame(int seed)
{
    TrackFrame frame;
    frame.detected = true;
    frame.timeMs = 1'700'000'000'000 + seed;
    frame.setCenter(QPoint(100 + seed, 200 + seed));
    frame.setRect(QRect(90 + seed, 190, 20, 21));
    frame.area = 400 + seed;
    frame.image = QByteArray("\x89PNG-ish", 8);
    return frame;
}

// Track.tdata payload of detectedFrame(0), spelled out in the stream's big-endian layout.
QByteArray detectedPayload()
{
    return QByteArray::fromHex("01"               // detected
                               "0000018BCFE56800" // timeMs 1700000000000
                               "00000000"
                               "00000000"         // pointA
                               "0000000000000000" // reserved double 0.0
                               "00000000"
                               "00000000" // pointB
                               "00000064"
                               "000000C8" // center 100, 200
                               "0000005A"
                               "000000BE"
                               "00000014"
                               "00000015" // rect 90, 190, 20, 21
                               "00"       // reserved flag
                               "00000190" // area 400
                               "00000008"
                               "89504E472D697368"); // image bytes
}

// Streams with TrackDataFile::streamVersion, the version the file itself uses, so the result is
// byte for byte the payload the writer stores for that frame.
QByteArray payloadOf(const TrackFrame& frame)
{
    QByteArray payload;
    QDataStream stream(&payload, QIODevice::WriteOnly);
    stream.setVersion(TrackDataFile::streamVersion);
    stream << frame;
    return payload;
}

// Six records as the writer lays them down, every third one undetected.
struct SixRecords
{
    // payloads and positions are indexed by key - 1; positions hold each record's absolute start
    // offset.
    QList<QByteArray> payloads;
    QList<quint32> positions;
    QByteArray bytes = header(6);

    SixRecords()
    {
        for (int key = 1; key <= 6; ++key) {
            // Keys 3 and 6 are undetected, one payload byte against 74 for a detected frame, so
            // records start at 16, 98, 180, 189, 271 and 353 and the file is 362 bytes long.
            payloads << payloadOf(key % 3 ? detectedFrame(key) : TrackFrame());
            positions << quint32(bytes.size());
            bytes += record(quint32(key), positions.last(), payloads.last());
        }
    }
    // The bytes with the end offset of the record of `key` replaced.
    QByteArray withEnd(int key, quint32 end) const
    {
        QByteArray damaged = bytes;
        // The end field is the second word of the prefix, four bytes past the record start; the
        // key stays right, so only the end can mislead the reader.
        qToLittleEndian(end, damaged.data() + positions.at(key - 1) + 4);
        return damaged;
    }
};

// `count` records numbered from `firstKey` on, laid down from `position` on.
QByteArray numberedRecords(quint32 firstKey, int count, quint32 position)
{
    QByteArray bytes;
    // Each position is the start plus what has been appended so far, so end offsets chain exactly
    // as the writer's would; a count of zero yields no bytes.
    for (quint32 key = firstKey; key < firstKey + quint32(count); ++key)
        bytes += record(key, position + quint32(bytes.size()), payloadOf(detectedFrame(int(key))));
    return bytes;
}

// Damage that looks like records in every way but their numbering: prefixes whose end offsets
// lead from one to the next, under keys at random, then random bytes.
QByteArray lookalikeGarbage(quint32 position, int records, int randomBytes)
{
    // A fixed seed makes the damage identical on every run, so any failure reproduces.
    QRandomGenerator random(33);
    QByteArray bytes;
    for (int i = 0; i < records; ++i) {
        // Payloads run from 1 to 200 bytes; fillRange fills only whole words, so up to three
        // trailing bytes stay zero.
        QByteArray payload(1 + int(random.bounded(200)), '\0');
        random.fillRange(reinterpret_cast<quint32*>(payload.data()), payload.size() / 4);
        // Keys are arbitrary 32-bit values from generate(), while each end offset points exactly
        // at the next prefix, so only the numbering gives the damage away.
        bytes += record(random.generate(), position + quint32(bytes.size()), payload);
    }
    // randomBytes is rounded down to whole words; 1 << 20 gives 262144 words of noise after the
    // lookalike records.
    QList<quint32> noise(randomBytes / 4);
    random.fillRange(noise.data(), noise.size());
    return bytes + QByteArray(reinterpret_cast<const char*>(noise.constData()), noise.size() * 4);
}

// Every file of a folder with its bytes, to show that a review left the folder as it was.
QMap<QString, QByteArray> folderContents(const QString& path)
{
    QMap<QString, QByteArray> contents;
    const QDir folder(path);
    // Hidden files are listed too, so a temporary or backup file left by a review would show as a
    // difference.
    for (const QString& name : folder.entryList(QDir::Files | QDir::Hidden))
        contents.insert(name, readFileBytes(folder.filePath(name)));
    return contents;
}

// Frames written before the child process pauses; the whole run writes twice this many.
constexpr quint32 halfOfTheFrames = 1000;

// The writer of a run, in a process of its own: half the frames, a word to the reviewer and,
// once told to go on, the other half.
bool writeInTwoHalves(const QString& path, int readyPipe, int goPipe)
{
    // Runs in the forked child; any failure returns false, which the child turns into a nonzero
    // exit status for the parent to check.
    TrackDataFile writer;
    if (!writer.open(path, false))
        return false;
    for (quint32 key = 1; key <= 2 * halfOfTheFrames; ++key) {
        if (!writer.writeRecord(key, detectedFrame(int(key)), true))
            return false;
        char byte = 0;
        // After key 1000 is written the child sends one byte on readyPipe and blocks until one
        // arrives on goPipe, so the parent can poke the header and review at a known moment; a
        // short read or write aborts the run.
        if (key == halfOfTheFrames && (::write(readyPipe, &byte, 1) != 1 || ::read(goPipe, &byte, 1) != 1))
            return false;
    }
    return true;
}

ino_t inodeOf(const QString& path)
{
    struct stat info = {};
    // The inode tells whether the path still names the same file rather than a replacement renamed
    // over it; 0 is returned when stat fails.
    return ::stat(QFile::encodeName(path).constData(), &info) == 0 ? info.st_ino : 0;
}

} // namespace

// Each slot runs after init(), against a Track.tdata path in a temporary folder of its own.
class TrackDataFileTest : public QObject
{
    Q_OBJECT

private slots:
    // Every case gets a folder of its own, so what one leaves cannot hide what another does.
    void init()
    {
        // Reassigning the unique_ptr destroys the previous case's QTemporaryDir, which removes
        // that folder.
        folder = std::make_unique<QTemporaryDir>();
        QVERIFY(folder->isValid());
        path = folder->filePath(QStringLiteral("Track.tdata"));
    }

    void oneUndetectedFrameIsTwentyFiveBytes()
    {
        TrackDataFile track;
        QVERIFY(track.open(path, false));
        // Opening to write lays down an empty header before any record exists.
        QCOMPARE(readFileBytes(path), header(0));
        // An undetected frame is one payload byte; with the 8-byte prefix after the 16-byte header
        // the record ends at 25, the 0x19 in its prefix.
        QVERIFY(track.writeRecord(track.lastKey() + 1, TrackFrame(), true));
        const QByteArray expected = header(1)
                                    + QByteArray::fromHex("01000000"
                                                          "19000000"
                                                          "00");
        QCOMPARE(readFileBytes(path), expected);
        QCOMPARE(track.lastKey(), 1u);
    }

    void detectedFrameLayoutIsByteExact()
    {
        TrackDataFile track;
        QVERIFY(track.open(path, false));
        QVERIFY(track.writeRecord(1, detectedFrame(0), true));
        // The record starts right after the header at offset 16, and its payload must match the
        // hand-spelled layout exactly.
        QCOMPARE(readFileBytes(path), header(1) + record(1, 16, detectedPayload()));

        TrackFrame nullImage = detectedFrame(0);
        nullImage.image = QByteArray();
        QVERIFY(track.writeRecord(2, nullImage, true));
        // A null image streams as the length 0xFFFFFFFF with no bytes after it, so those four
        // bytes end the file.
        QCOMPARE(readFileBytes(path).right(4), QByteArray::fromHex("FFFFFFFF"));
    }

    void framesRoundTripThroughReviewOpen()
    {
        {
            // The inner scope destroys the writer before the review opens, so the review sees a
            // finished file.
            TrackDataFile writer;
            QVERIFY(writer.open(path, false));
            for (quint32 key = 1; key <= 50; ++key)
                QVERIFY(writer.writeRecord(key, key % 3 ? detectedFrame(int(key)) : TrackFrame(), true));
        }
        const QByteArray before = readFileBytes(path);
        TrackDataFile reader;
        // true opens for review: read-only, with isWritable() false and no message for an
        // undamaged file.
        QVERIFY(reader.open(path, true));
        QVERIFY(!reader.isWritable());
        QVERIFY2(reader.message().isEmpty(), qPrintable(reader.message()));
        QCOMPARE(reader.recordCount(), 50u);
        QCOMPARE(reader.lastKey(), 50u);
        for (quint32 key = 1; key <= 50; ++key) {
            TrackFrame frame;
            QVERIFY(reader.readRecord(key, frame));
            QCOMPARE(frame.detected, key % 3 != 0);
            if (frame.detected) {
                const TrackFrame expected = detectedFrame(int(key));
                QCOMPARE(frame.timeMs, expected.timeMs);
                QCOMPARE(frame.center(), expected.center());
                QCOMPARE(frame.rect(), expected.rect());
                QCOMPARE(frame.area, expected.area);
                QCOMPARE(frame.image, expected.image);
            }
        }
        TrackFrame missing;
        // Key 51 was never written, so reading fails; writing through the review is refused as
        // well, and the file bytes stay as they were.
        QVERIFY(!reader.readRecord(51, missing));
        QVERIFY(!reader.writeRecord(51, TrackFrame(), true));
        QCOMPARE(readFileBytes(path), before);
    }

    void rewritesInPlaceAndDropsRecordsThatGrow()
    {
        TrackDataFile track;
        QVERIFY(track.open(path, false));
        for (quint32 key = 1; key <= 5; ++key)
            QVERIFY(track.writeRecord(key, detectedFrame(int(key)), true));
        const QByteArray full = readFileBytes(path);
        // Every detected payload is as long as detectedPayload(), so with 82-byte records the
        // fifth starts at 16 + 4 × 82 = 344 in a 426-byte file.
        const quint32 fifth = quint32(full.size() - (8 + detectedPayload().size()));

        // Key 5 already exists: with the last argument false the write is refused, with true the
        // one-byte undetected payload replaces it in place.
        QVERIFY(!track.writeRecord(5, TrackFrame(), false));
        QVERIFY(track.writeRecord(5, TrackFrame(), true));
        QByteArray shorter = readFileBytes(path);
        // The shorter payload keeps the file size, the header count and the record's end offset,
        // so the slack after the new byte stays inside the record.
        QCOMPARE(shorter.size(), full.size());
        QCOMPARE(u32At(shorter, 4), 5u);
        QCOMPARE(u32At(shorter, int(fifth)), 5u);
        QCOMPARE(u32At(shorter, int(fifth) + 4), quint32(full.size()));
        QCOMPARE(shorter.at(int(fifth) + 8), '\0');

        TrackFrame longer = detectedFrame(5);
        // A 500-byte image no longer fits in the old record's room.
        longer.image = QByteArray(500, 'x');
        QVERIFY(track.writeRecord(5, longer, true));
        const QByteArray grown = readFileBytes(path);
        QCOMPARE(u32At(grown, 4), 5u);
        // The old record keeps its end offset but its key becomes 0xFFFFFFFF, and the new copy is
        // appended at the old file end; the header still counts five.
        QCOMPARE(u32At(grown, int(fifth)), 0xFFFFFFFFu);
        QCOMPARE(u32At(grown, int(fifth) + 4), quint32(full.size()));
        QCOMPARE(u32At(grown, full.size()), 5u);
        QCOMPARE(u32At(grown, full.size() + 4), quint32(grown.size()));

        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        QVERIFY(reader.message().isEmpty());
        TrackFrame back;
        QVERIFY(reader.readRecord(5, back));
        QCOMPARE(back.image, longer.image);
        // The review skips the dropped record, lists key 5 once and reads the grown payload from
        // the appended copy.
        QCOMPARE(reader.keys(), (QList<quint32>{1, 2, 3, 4, 5}));
    }

    // Whatever the damage, review reads every intact record from the file as it stands and
    // says what it skipped: the file and its folder stay exactly as they were.
    void damageIsRecoveredInMemory_data()
    {
        QTest::addColumn<QByteArray>("damaged");
        QTest::addColumn<QList<quint32>>("intact");
        QTest::addColumn<QString>("reported");
        const SixRecords six;
        const QList<quint32> allButThird{1, 2, 4, 5, 6};
        // Damage to record 3 is reported by its start offset, 180 in this layout.
        const QString third = QStringLiteral("at offset %1").arg(six.positions.at(2));

        // A header counting 7 over six intact records: all six are kept and the mismatch itself is
        // reported.
        QTest::newRow("count disagrees") << header(7) + six.bytes.mid(16) << QList<quint32>{1, 2, 3, 4, 5, 6}
                                         << QStringLiteral("counts 7 records, 6 are intact");
        // A crash in the middle of appending: the last prefix promises more than reached the disk.
        const quint32 size = quint32(six.bytes.size());
        // The last prefix promises 200 payload bytes but only 17 follow, so 8 + 17 = 25 bytes from
        // the old file end, 362, are skipped.
        QTest::newRow("torn tail") << six.bytes + le32(7) + le32(size + 8 + 200) + QByteArray(17, '\1')
                                   << QList<quint32>{1, 2, 3, 4, 5, 6}
                                   << QStringLiteral("25 bytes at offset %1").arg(size);
        // These rows change only record 3's end, sending it to zero, before its payload, into its
        // own prefix, past the file end, near the top of the 32-bit range or into record 5; each
        // time record 3 alone is lost and the records after it are found again.
        QTest::newRow("zero end") << six.withEnd(3, 0) << allButThird << third;
        QTest::newRow("end before its payload") << six.withEnd(3, six.positions.at(2) - 5) << allButThird << third;
        QTest::newRow("end inside its prefix") << six.withEnd(3, six.positions.at(2) + 4) << allButThird << third;
        QTest::newRow("end past the file end") << six.withEnd(3, size + 100) << allButThird << third;
        QTest::newRow("absurdly large end") << six.withEnd(3, 0xFFFFFFF0u) << allButThird << third;
        QTest::newRow("end inside a later record") << six.withEnd(3, six.positions.at(4) + 3) << allButThird << third;
        QByteArray zeroed = six.bytes;
        // Zeroes 15 bytes from record 3's start: all 9 of its bytes and the first 6 of record 4's
        // prefix, its key and half its end, so both records are lost.
        zeroed.replace(int(six.positions.at(2)), int(six.positions.at(3) + 6 - six.positions.at(2)),
                       QByteArray(int(six.positions.at(3) + 6 - six.positions.at(2)), '\0'));
        QTest::newRow("zeroed stretch") << zeroed << QList<quint32>{1, 2, 5, 6} << third;
    }

    void damageIsRecoveredInMemory()
    {
        QFETCH(QByteArray, damaged);
        QFETCH(QList<quint32>, intact);
        QFETCH(QString, reported);
        QVERIFY(writeFileBytes(path, damaged));
        // The snapshot is taken after the damage is planted, so any file the review creates,
        // changes or removes shows up.
        const auto before = folderContents(folder->path());
        // Exactly one console entry must appear, carrying the same report as message().
        QSignalSpy console(GlobalConsole::Instance(), &GlobalConsole::newEntry);

        TrackDataFile reader;
        QVERIFY2(reader.open(path, true), qPrintable(reader.message()));
        QCOMPARE(reader.keys(), intact);
        QCOMPARE(reader.recordCount(), quint32(intact.size()));
        // A fresh SixRecords rebuilds the same payloads, since its construction is deterministic.
        const SixRecords six;
        for (quint32 key : intact)
            QCOMPARE(reader.readRecordBytes(key), six.payloads.at(int(key) - 1));
        QVERIFY2(reader.message().contains(reported), qPrintable(reader.message()));
        QCOMPARE(console.count(), 1);
        QVERIFY(console.at(0).at(0).toString().contains(reported));
        // A review refuses writes, and closing it must leave every file of the folder as it was.
        QVERIFY(!reader.writeRecord(7, TrackFrame(), true));
        reader.close();
        QCOMPARE(folderContents(folder->path()), before);
    }

    // Past a long damaged stretch review finds the records again, and takes nothing from the
    // damage itself, however much of it looks like records.
    void damageThatLooksLikeRecordsAddsNoKey_data()
    {
        QTest::addColumn<int>("recordsAfter");
        QTest::newRow("damage to the end") << 0;
        QTest::newRow("records after the damage") << 10;
    }

    void damageThatLooksLikeRecordsAddsNoKey()
    {
        QFETCH(int, recordsAfter);
        // The header counts only the numbered records, 1000 plus those after the damage.
        QByteArray bytes = header(1000 + quint32(recordsAfter));
        bytes += numberedRecords(1, 1000, quint32(bytes.size()));
        const qsizetype damageStart = bytes.size();
        // 5000 chained lookalike records and a mebibyte of noise follow key 1000.
        bytes += lookalikeGarbage(quint32(bytes.size()), 5000, 1 << 20);
        const qsizetype damageLength = bytes.size() - damageStart;
        bytes += numberedRecords(1001, recordsAfter, quint32(bytes.size()));
        QVERIFY(writeFileBytes(path, bytes));

        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        QList<quint32> written;
        for (quint32 key = 1; key <= 1000 + quint32(recordsAfter); ++key)
            written << key;
        // No key from the damage may appear: the keys must be exactly 1 to 1000 + recordsAfter, in
        // order.
        QCOMPARE(reader.keys(), written);
        // Checks the first record, the last before the damage and the last overall; with
        // recordsAfter 0 the last two coincide.
        for (quint32 key : {1u, 1000u, 1000u + quint32(recordsAfter)})
            QCOMPARE(reader.readRecordBytes(key), payloadOf(detectedFrame(int(key))));
        const QString reported = QStringLiteral("%1 bytes at offset %2").arg(damageLength).arg(damageStart);
        // The whole damaged stretch, from its first byte to the record of key 1001 or the file
        // end, must be reported as one span ending the message.
        QVERIFY2(reader.message().endsWith("damaged bytes skipped: " + reported), qPrintable(reader.message()));
    }

    void reviewNeverCreatesOrTouchesForeignFiles()
    {
        TrackDataFile reader;
        // Review of a path with no file fails without creating one and explains why in message().
        QVERIFY(!reader.open(path, true));
        QVERIFY(!QFile::exists(path));
        QVERIFY(!reader.message().isEmpty());

        const QByteArray garbage("this is not a track file at all");
        QVERIFY(writeFileBytes(path, garbage));
        QVERIFY(!reader.open(path, true));
        QVERIFY(!reader.isOpen());
        QCOMPARE(readFileBytes(path), garbage);

        // A header cut to 10 of its 16 bytes is refused too, and no other file appears beside it.
        QVERIFY(writeFileBytes(path, header(0).left(10)));
        QVERIFY(!reader.open(path, true));
        QCOMPARE(readFileBytes(path), header(0).left(10));
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("Track.tdata")});
    }

    void fileBeingWrittenIsReadAsItStands()
    {
        TrackDataFile writer;
        QVERIFY(writer.open(path, false));
        QVERIFY(writer.writeRecord(1, TrackFrame(), true));
        QVERIFY(writer.writeRecord(2, TrackFrame(), true));
        {
            // The moment between a record reaching the disk and the header counting it.
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::ReadWrite));
            // Offset 4 is the count field; setting it to 1 with two records on disk mimics a crash
            // between the two steps.
            raw.seek(4);
            raw.write(le32(1));
        }
        const ino_t inode = inodeOf(path);
        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        // The review trusts the records it finds over the header's count.
        QCOMPARE(reader.keys(), (QList<quint32>{1, 2}));
        QVERIFY(writer.writeRecord(3, TrackFrame(), true));
        // The writer keeps its own count and rewrites it as 3 on the next append; the same inode
        // and the lone file show that neither side replaced the file.
        QCOMPARE(u32At(readFileBytes(path), 4), 3u);
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files), QStringList{QStringLiteral("Track.tdata")});
    }

    // The reviewer cannot know of a writer in another process, so only a review that never
    // writes keeps every frame that writer goes on appending.
    void reviewWhileAnotherProcessWrites()
    {
        // ready carries the child's word that half is written and go releases it; each process
        // closes the pipe ends it does not use.
        int ready[2];
        int go[2];
        QVERIFY(::pipe(ready) == 0 && ::pipe(go) == 0);
        // fork() returns 0 in the child, which writes and leaves through _exit, so no test
        // framework code runs in the copied process.
        const pid_t writer = ::fork();
        if (writer == 0) {
            ::close(ready[0]);
            ::close(go[1]);
            ::_exit(writeInTwoHalves(path, ready[1], go[0]) ? 0 : 1);
        }
        ::close(ready[1]);
        ::close(go[0]);
        char byte = 0;
        // Blocks until the child has written key 1000.
        QCOMPARE(::read(ready[0], &byte, 1), ssize_t(1));
        const ino_t inode = inodeOf(path);
        {
            // The moment between a record reaching the disk and the header counting it.
            QFile raw(path);
            QVERIFY(raw.open(QIODevice::ReadWrite));
            raw.seek(4);
            // The count now says 999 while 1000 records are on disk.
            raw.write(le32(halfOfTheFrames - 1));
        }
        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        QCOMPARE(reader.recordCount(), halfOfTheFrames);
        // Releases the child to write keys 1001 to 2000.
        QCOMPARE(::write(go[1], &byte, 1), ssize_t(1));

        // Reviews while the second half goes on: each sees the frames from the first on, all readable.
        GlobalConsole::disableType(QStringLiteral("Warning"));
        int status = 0;
        // waitpid with WNOHANG returns 0 while the child runs, so reviews repeat until it exits,
        // and then status holds its exit.
        while (::waitpid(writer, &status, WNOHANG) == 0) {
            TrackDataFile during;
            QVERIFY(during.open(path, true));
            // Keys run from 1 without gaps, so the last equals the count, and the last listed
            // record, a detected frame, reads back as more than one byte, so no review lists a
            // record whose payload is not yet whole.
            QCOMPARE(during.keys().constLast(), during.recordCount());
            QVERIFY(during.readRecordBytes(during.recordCount()).size() > 1);
        }
        GlobalConsole::disableType(QStringLiteral("Warning"), false);
        // The child's own checks passed only if it exited normally with status 0.
        QVERIFY(WIFEXITED(status) && WEXITSTATUS(status) == 0);
        // Same inode and no hidden file: no review replaced the file or left a temporary beside
        // it.
        QCOMPARE(inodeOf(path), inode);
        QCOMPARE(QDir(folder->path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("Track.tdata")});
        TrackDataFile after;
        QVERIFY(after.open(path, true));
        // With the writer done the file is whole: no damage message and all 2000 records.
        QVERIFY2(after.message().isEmpty(), qPrintable(after.message()));
        QCOMPARE(after.recordCount(), 2 * halfOfTheFrames);
        TrackFrame last;
        QVERIFY(after.readRecord(2 * halfOfTheFrames, last));
        QCOMPARE(last.area, detectedFrame(int(2 * halfOfTheFrames)).area);
        ::close(ready[0]);
        ::close(go[1]);
    }

    void writerStartsAfresh()
    {
        QVERIFY(writeFileBytes(path, header(1) + record(1, 16, QByteArray(1, '\0'))));
        TrackDataFile writer;
        // Opening to write discards the earlier record and cuts the file back to an empty header.
        QVERIFY(writer.open(path, false));
        QCOMPARE(writer.recordCount(), 0u);
        QCOMPARE(readFileBytes(path), header(0));
        // An empty payload is refused by writeRecordBytes.
        QVERIFY(!writer.writeRecordBytes(1, QByteArray(), true));
        writer.close();
        QVERIFY(!writer.isOpen());
        // After close() every write fails.
        QVERIFY(!writer.writeRecord(1, TrackFrame(), true));
    }

    // A disk that fills in the middle of a record: the write fails, and what the user is told is
    // the system's reason, not "Unknown error".
    void aWriteCutShortNamesTheSystemsReason()
    {
        TrackDataFile track;
        QVERIFY(track.open(path, false));
        QVERIFY(track.writeRecord(1, detectedFrame(1), true));
        {
            // Caps the file size at 10 bytes past the current size, far less than the next 82-byte
            // record needs, so the write stops partway; diskFull lives only inside the braces.
            const FileSizeLimit diskFull(rlim_t(QFileInfo(path).size()) + 10);
            QVERIFY(!track.writeRecord(2, detectedFrame(2), true));
        }
        // The failure keeps the error the write met, EFBIG, and message() ends with the path and
        // that system text.
        QCOMPARE(track.failureReason(), systemReason(EFBIG));
        QVERIFY2(track.message().endsWith(path + ": " + systemReason(EFBIG)), qPrintable(track.message()));
    }

    void descriptionLineIsRead()
    {
        // Description offset 16 points at a key-0 record at the start; description() is its
        // payload up to the first newline.
        QByteArray bytes = header(2, 16) + record(0, 16, "frame times\nrest");
        bytes += record(1, quint32(bytes.size()), QByteArray(1, '\0'));
        QVERIFY(writeFileBytes(path, bytes));
        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        QCOMPARE(reader.description(), QStringLiteral("frame times"));
    }

    void payloadFreeRecordsHoldAnyStreamableValue()
    {
        TrackDataFile log;
        QVERIFY(log.open(path, false));
        // writeRecord is a template here, streaming any type that has a QDataStream operator.
        QVERIFY(log.writeRecord<qint64>(0, 1234567890123, true));
        QVERIFY(log.writeRecord<qint64>(1, -5, true));
        TrackDataFile reader;
        QVERIFY(reader.open(path, true));
        qint64 value = 0;
        QVERIFY(reader.readRecord(0, value));
        QCOMPARE(value, 1234567890123);
        QVERIFY(reader.readRecord(1, value));
        QCOMPARE(value, -5);
        // Record 0 starts at 16, so its payload begins after the 8-byte prefix at 24, and the
        // qint64 is stored in the stream's big-endian order.
        QCOMPARE(readFileBytes(path).mid(24, 8), QByteArray::fromHex("0000011F71FB04CB"));
    }

    void olderTrackDataIsReadWithoutTimeStamps()
    {
        // Track.data of an older run: same container, records without the time stamp.
        const QByteArray detected = QByteArray::fromHex("01"
                                                        "00000003"
                                                        "00000004"         // pointA 3, 4
                                                        "3FF8000000000000" // reserved 1.5
                                                        "00000005"
                                                        "00000006" // pointB 5, 6
                                                        "0000012C"
                                                        "000000F0" // center 300, 240
                                                        "00000118"
                                                        "000000DC"
                                                        "00000028"
                                                        "00000029"   // rect
                                                        "01"         // reserved flag
                                                        "00000640"   // area 1600
                                                        "FFFFFFFF"); // no image
        // The legacy payload sits right after the header; record 2 is one zero byte, an undetected
        // frame.
        QByteArray bytes = header(2) + record(1, 16, detected);
        bytes += record(2, quint32(bytes.size()), QByteArray(1, '\0'));
        // A name apart from path, so the final check can show no Track.tdata was made.
        const QString legacyPath = folder->filePath(QStringLiteral("Track.data"));
        QVERIFY(writeFileBytes(legacyPath, bytes));

        TrackDataFile legacy;
        QVERIFY(legacy.open(legacyPath, true));
        TrackFrame frame;
        // readRecordWith takes the decoder to use; readTrackFrameLegacy reads the layout without a
        // time stamp, leaving timeMs at 0.
        QVERIFY(legacy.readRecordWith(1, frame, readTrackFrameLegacy));
        QVERIFY(frame.detected);
        QCOMPARE(frame.timeMs, 0);
        QCOMPARE(frame.pointA(), QPoint(3, 4));
        QCOMPARE(frame.reservedValue, 1.5);
        QCOMPARE(frame.pointB(), QPoint(5, 6));
        QCOMPARE(frame.center(), QPoint(300, 240));
        QCOMPARE(frame.rect(), QRect(280, 220, 40, 41));
        QVERIFY(frame.reservedFlag);
        QCOMPARE(frame.area, 1600);
        QVERIFY(frame.image.isNull());

        // An undetected record leaves the other fields as they were.
        QVERIFY(legacy.readRecordWith(2, frame, readTrackFrameLegacy));
        QVERIFY(!frame.detected);
        QCOMPARE(frame.area, 1600);
        // Read with the current layout, the same record runs past its end and is refused.
        TrackFrame wrongLayout;
        QVERIFY(!legacy.readRecord(1, wrongLayout));
        // Reading the legacy file creates no Track.tdata beside it.
        QVERIFY(!QFile::exists(path));
    }

    void legacyFixtureFromDiskIsRead()
    {
        // QFINDTESTDATA looks for the fixture relative to the test's source and build folders.
        const QString fixture = QFINDTESTDATA("fixtures/legacy-run/Track.data");
        TrackDataFile legacy;
        QVERIFY2(legacy.open(fixture, true), qPrintable(legacy.message()));
        QVERIFY(legacy.message().isEmpty());
        QCOMPARE(legacy.recordCount(), 3u);
        TrackFrame frame;
        QVERIFY(legacy.readRecordWith(2, frame, readTrackFrameLegacy));
        QVERIFY(frame.detected);
        QCOMPARE(frame.center(), QPoint(320, 240));
        QCOMPARE(frame.rect(), QRect(300, 220, 40, 40));
        QCOMPARE(frame.area, 1200);
        // The stored image must be a PNG that decodes to 2 by 2 pixels.
        QVERIFY(QImage::fromData(frame.image, "PNG").size() == QSize(2, 2));
        QVERIFY(legacy.readRecordWith(3, frame, readTrackFrameLegacy));
        QVERIFY(!frame.detected);
    }

private:
    // Replaced in init() for each case; path names Track.tdata inside it.
    std::unique_ptr<QTemporaryDir> folder;
    QString path;
};

KESTRUM_APPARATUS_TEST_MAIN(TrackDataFileTest, QCoreApplication)
#include "tst_trackdatafile.moc"
