#include "ui/developer/SkillPackage.h"

#include <QFile>

#include <memory>
#include <zip.h>

namespace talvo::developer {

namespace {

constexpr zip_uint32_t kDeflateLevel = 9;
// 2026-01-01 00:00:00 in MS-DOS form: the time bits, then the date bits (years since 1980).
constexpr zip_uint16_t kDosTime = 0;
constexpr zip_uint16_t kDosDate = ((2026 - 1980) << 9) | (1 << 5) | 1;
// Unix permissions in the upper half of the external attributes: a drwxr-xr-x folder and a
// rw-r--r-- file.
constexpr zip_uint32_t kFolderAttributes = 040755u << 16;
constexpr zip_uint32_t kFileAttributes = 0100644u << 16;

struct ArchiveCloser {
    void operator()(zip_t* archive) const { zip_discard(archive); }
};
struct SourceFreer {
    void operator()(zip_source_t* source) const { zip_source_free(source); }
};

QString reasonOf(zip_error_t* error)
{
    return QString::fromUtf8(zip_error_strerror(error));
}

QString reasonOf(zip_t* archive)
{
    return reasonOf(zip_get_error(archive));
}

// Sets the entry's method, level, time and attributes; false when libzip refuses one.
bool fixEntry(zip_t* archive, zip_int64_t index, zip_uint32_t attributes)
{
    const auto entry = static_cast<zip_uint64_t>(index);
    return zip_set_file_compression(archive, entry, ZIP_CM_DEFLATE, kDeflateLevel) == 0 &&
           zip_file_set_dostime(archive, entry, kDosTime, kDosDate, 0) == 0 &&
           zip_file_set_external_attributes(archive, entry, 0, ZIP_OPSYS_UNIX, attributes) == 0;
}

// The whole content of a buffer source the archive was written to.
SkillPackage readBack(zip_source_t* buffer)
{
    zip_stat_t stat;
    zip_stat_init(&stat);
    if (zip_source_stat(buffer, &stat) != 0 || (stat.valid & ZIP_STAT_SIZE) == 0)
        return reasonOf(zip_source_error(buffer));
    if (zip_source_open(buffer) != 0)
        return reasonOf(zip_source_error(buffer));
    QByteArray bytes(static_cast<qsizetype>(stat.size), Qt::Uninitialized);
    const zip_int64_t read = zip_source_read(buffer, bytes.data(), stat.size);
    zip_source_close(buffer);
    if (read != static_cast<zip_int64_t>(stat.size))
        return reasonOf(zip_source_error(buffer));
    return bytes;
}

} // namespace

QByteArray skillDocument()
{
    QFile file(QStringLiteral(":/developer/SKILL.md"));
    if (!file.open(QIODevice::ReadOnly))
        return {};
    return file.readAll();
}

SkillPackage buildSkillPackage(const QByteArray& document)
{
    zip_error_t error;
    zip_error_init(&error);
    // The archive is written into a growing buffer in memory; the buffer outlives the archive.
    std::unique_ptr<zip_source_t, SourceFreer> buffer(zip_source_buffer_create(nullptr, 0, 0, &error));
    if (!buffer) {
        const QString reason = reasonOf(&error);
        zip_error_fini(&error);
        return reason;
    }
    std::unique_ptr<zip_t, ArchiveCloser> archive(zip_open_from_source(buffer.get(), ZIP_TRUNCATE, &error));
    if (!archive) {
        const QString reason = reasonOf(&error);
        zip_error_fini(&error);
        return reason;
    }
    zip_error_fini(&error);
    zip_source_keep(buffer.get());

    const QByteArray folder = QString(kSkillFolder).toUtf8();
    const QByteArray entry = QString(kSkillDocumentEntry).toUtf8();
    // libzip adds a folder by its name without the slash.
    const zip_int64_t folderIndex = zip_dir_add(archive.get(), folder.chopped(1).constData(), ZIP_FL_ENC_UTF_8);
    if (folderIndex < 0 || !fixEntry(archive.get(), folderIndex, kFolderAttributes))
        return reasonOf(archive.get());
    zip_source_t* content =
        zip_source_buffer(archive.get(), document.constData(), static_cast<zip_uint64_t>(document.size()), 0);
    if (!content)
        return reasonOf(archive.get());
    const zip_int64_t fileIndex = zip_file_add(archive.get(), entry.constData(), content, ZIP_FL_ENC_UTF_8);
    if (fileIndex < 0) {
        zip_source_free(content);
        return reasonOf(archive.get());
    }
    if (!fixEntry(archive.get(), fileIndex, kFileAttributes))
        return reasonOf(archive.get());
    // Closing writes the archive into the buffer; the archive is gone afterwards either way.
    if (zip_close(archive.get()) != 0)
        return reasonOf(archive.get());
    archive.release();
    return readBack(buffer.get());
}

SkillPackage buildSkillPackage()
{
    return buildSkillPackage(skillDocument());
}

} // namespace talvo::developer
