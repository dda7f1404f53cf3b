// The open export: the CSV dialect of one table, and the archive read back entry by entry.
#include <gtest/gtest.h>
#include <zlib.h>

#include "data_transfer/data_transfer.hpp"
#include "data_transfer/zip_writer.hpp"
#include "transfer_support.hpp"

namespace dovrik::transfer {
namespace {

using namespace testing;

// Little-endian 32-bit read; the last byte is widened before the 24-bit shift so a byte above 0x7F
// stays out of an int's sign bit.
std::uint32_t u32(const std::vector<std::uint8_t>& b, std::size_t at) {
    return b[at] | (b[at + 1] << 8) | (b[at + 2] << 16) | (std::uint32_t(b[at + 3]) << 24);
}
std::uint16_t u16(const std::vector<std::uint8_t>& b, std::size_t at) {
    return static_cast<std::uint16_t>(b[at] | (b[at + 1] << 8));
}

struct ZipEntry {
    std::string name;
    std::string content;
    std::uint16_t date = 0, time = 0, method = 0;
    std::uint32_t external = 0;
};

// Reads the archive through its central directory, inflating and checking every entry.
std::vector<ZipEntry> read_zip(const std::vector<std::uint8_t>& zip) {
    // The end record is taken to be the last 22 bytes, which holds only while the archive has no
    // comment, as ZipWriter::finish writes a zero comment length.
    const std::size_t end = zip.size() - 22;
    EXPECT_EQ(u32(zip, end), 0x06054b50u);
    // Offset 10 of the end record is the total entry count and offset 16 the start of the central
    // directory.
    const std::uint16_t count = u16(zip, end + 10);
    std::size_t at = u32(zip, end + 16);
    std::vector<ZipEntry> entries;
    for (std::uint16_t i = 0; i < count; ++i) {
        EXPECT_EQ(u32(zip, at), 0x02014b50u);
        ZipEntry entry;
        entry.method = u16(zip, at + 10);
        entry.time = u16(zip, at + 12);
        entry.date = u16(zip, at + 14);
        const std::uint32_t crc = u32(zip, at + 16), packed = u32(zip, at + 20),
                            size = u32(zip, at + 24);
        const std::uint16_t name_length = u16(zip, at + 28);
        entry.external = u32(zip, at + 38);
        const std::uint32_t local = u32(zip, at + 42);
        entry.name.assign(zip.begin() + at + 46, zip.begin() + at + 46 + name_length);
        // Steps to the next directory record: 46 fixed bytes, then the name, extra field and
        // comment, whose lengths sit at offsets 28, 30 and 32.
        at += 46 + name_length + u16(zip, at + 30) + u16(zip, at + 32);

        EXPECT_EQ(u32(zip, local), 0x04034b50u);
        // The data offset comes from the local header's own name and extra lengths, since the
        // local and central headers may carry different extra fields.
        const std::size_t data = local + 30 + u16(zip, local + 26) + u16(zip, local + 28);
        entry.content.resize(size);
        z_stream stream{};
        // Negative window bits: raw inflate, matching the writer's raw Deflate streams.
        inflateInit2(&stream, -MAX_WBITS);
        stream.next_in = const_cast<Bytef*>(zip.data() + data);
        stream.avail_in = packed;
        stream.next_out = reinterpret_cast<Bytef*>(entry.content.data());
        stream.avail_out = size;
        // With output room of exactly the declared size, one Z_FINISH call reaches Z_STREAM_END
        // only when the stream is complete and inflates to no more than that size.
        EXPECT_EQ(inflate(&stream, Z_FINISH), Z_STREAM_END) << entry.name;
        inflateEnd(&stream);
        EXPECT_EQ(crc32(0, reinterpret_cast<const Bytef*>(entry.content.data()), size), crc)
            << entry.name;
        entries.push_back(std::move(entry));
    }
    return entries;
}

TEST(OpenExport, CsvDialect) {
    sqlite::Connection connection = sqlite::Connection::open(":memory:", SQLITE_OPEN_READWRITE);
    // The table name holds a space and doubled quotes, and a column name holds a comma, to see how
    // such identifiers pass through.
    connection.exec(
        "CREATE TABLE \"odd \"\"name\"\"\" (id INTEGER, \"a,b\" TEXT, amount REAL, data BLOB);"
        "INSERT INTO \"odd \"\"name\"\"\" VALUES (-7, 'plain', 1.5, x'00ff10'),"
        "(NULL, 'comma, here', 100.0, NULL), (0, 'say \"hi\"', 1e21, x''),"
        "(1, 'line\r\nbreak', 0.1, NULL), (2, CAST(x'41ff42' AS TEXT), -0.000001, NULL),"
        "(3, '', 123456789.125, NULL)");
    // table_csv takes the name unquoted. Each row ends in CRLF; NULL and an empty blob both give
    // an empty field, a blob is lowercase hex, 100.0 prints as 100 and 1e21 in full digits, a
    // value with a comma, quote or line break is quoted with quotes doubled, and the byte 0xFF
    // inside text becomes a three-byte replacement sequence.
    EXPECT_EQ(table_csv(connection, "odd \"name\""),
              "\xEF\xBB\xBF"
              "id,a,b,amount,data\r\n"
              "-7,plain,1.5,00ff10\r\n"
              ",\"comma, here\",100,\r\n"
              "0,\"say \"\"hi\"\"\",1000000000000000000000,\r\n"
              "1,\"line\r\nbreak\",0.1,\r\n"
              "2,A\xEF\xBF\xBD"
              "B,-0.000001,\r\n"
              "3,,123456789.125,\r\n");
    // A cut-off two-byte sequence gives one replacement, while each byte of the two later invalid
    // sequences gets its own, so two and then three replacements; the valid four-byte sequence
    // passes unchanged.
    EXPECT_EQ(valid_utf8("\xF0\x9F\x98\x80 ok \xE2\x82 \xC0\xAF \xED\xA0\x80"),
              "\xF0\x9F\x98\x80 ok \xEF\xBF\xBD \xEF\xBF\xBD\xEF\xBF\xBD "
              "\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD");
}

TEST(OpenExport, ArchiveHoldsTheReadmeAndEveryTableInNameOrder) {
    Account account{"open-export"};
    EXPECT_THROW(export_open(account.state, account.dir.path() / "closed.zip"), CommandError);
    ASSERT_EQ(account.open()["status"], "ok");
    account.execute("CREATE TABLE \"Zeta, the last\" (note TEXT)");
    account.execute("INSERT INTO \"Zeta, the last\" VALUES ('two\nlines')");
    const auto path = account.dir.path() / "open.zip";
    export_open(account.state, path);

    const std::vector<ZipEntry> entries = read_zip(bytes_of(path));
    // More than ten entries are expected, so the opened account holds tables beyond the one
    // created here.
    ASSERT_GT(entries.size(), 10u);
    EXPECT_EQ(entries[0].name, "README.txt");
    EXPECT_TRUE(entries[0].content.starts_with("Экспорт Dovrik в открытом виде.\r\nФайл НЕ"));
    EXPECT_TRUE(entries[0].content.ends_with("(.dovrik).\r\n"));
    std::vector<std::string> names;
    // The names after the README must be sorted, hold the new table once with its comma kept, and
    // leave out sqlite_sequence.
    for (std::size_t i = 1; i < entries.size(); ++i) names.push_back(entries[i].name);
    EXPECT_TRUE(std::is_sorted(names.begin(), names.end()));
    EXPECT_EQ(std::count(names.begin(), names.end(), "Zeta, the last.csv"), 1);
    EXPECT_EQ(std::count(names.begin(), names.end(), "sqlite_sequence.csv"), 0);
    for (const ZipEntry& entry : entries) {
        EXPECT_EQ(entry.method, 8) << entry.name;
        // 0x0021 is the writer's fixed date, 1980-01-01, and time 0 is midnight, so the archive
        // does not vary with the moment of export.
        EXPECT_EQ(entry.date, 0x0021) << entry.name;
        EXPECT_EQ(entry.time, 0) << entry.name;
        EXPECT_EQ(entry.external, 0100644u << 16) << entry.name;
        if (entry.name == "README.txt") continue;
        EXPECT_TRUE(entry.content.starts_with("\xEF\xBB\xBF")) << entry.name;
        EXPECT_TRUE(entry.content.ends_with("\r\n")) << entry.name;
    }
    for (const ZipEntry& entry : entries) {
        if (entry.name == "Zeta, the last.csv") {
            // A lone LF inside a value is quoted and kept as LF, while the record itself still
            // ends in CRLF.
            EXPECT_EQ(entry.content, "\xEF\xBB\xBFnote\r\n\"two\nlines\"\r\n");
        }
    }
}

}  // namespace
}  // namespace dovrik::transfer
