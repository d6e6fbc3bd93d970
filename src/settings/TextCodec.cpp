/*
 * Reads text files and writes lines back as bytes. ReadTextLines gets the bytes from
 * ReadFileBytes, which reads only a regular file and only up to a size cap. It hands them to
 * DecodeText, which tries UTF-8 first and then the code page FallbackEncodingFor picks, and
 * SplitLines breaks the text at any line ending. EncodeLines goes the other way, with UTF-8 and CR
 * LF. SplitAtLineEnds serves both the text and the byte splitter, so both split at the same
 * places.
 */
#include "settings/TextCodec.h"

#include <QFile>
#include <QFileInfo>
#include <QStringDecoder>
#include <algorithm>
#include <cerrno>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace vdk {

QByteArray FallbackEncodingFor(const QString& langCode) {
    // The comparison ignores case, so "jap" and "JAP" also pick windows-31j; any other code, the
    // empty one included, gets windows-1252.
    return langCode.compare(QLatin1String("Jap"), Qt::CaseInsensitive) == 0
               ? QByteArrayLiteral("windows-31j")
               : QByteArrayLiteral("windows-1252");
}

QString DecodeText(const QByteArray& bytes, const QByteArray& fallbackEncoding) {
    // Stateless decodes the whole buffer in one call, so hasError afterwards tells whether any
    // byte sequence anywhere was invalid UTF-8.
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(bytes);
    if (!utf8.hasError())
        return text;
    // A name Qt does not know gives an invalid decoder; Latin-1 maps every byte to a character, so
    // that last step cannot fail.
    QStringDecoder fallback(fallbackEncoding.constData(), QStringDecoder::Flag::Stateless);
    if (fallback.isValid())
        return fallback.decode(bytes);
    return QString::fromLatin1(bytes);
}

namespace {

// Lines at CR LF, LF or a lone CR, of text or of bytes alike.
template <typename List, typename Text> List SplitAtLineEnds(const Text& text) {
    List lines;
    qsizetype start = 0;
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        // Example "a\r\nb\rc\n": the CR at 1 ends "a" and its LF is skipped, the lone CR at 4 ends
        // "b", the LF at 6 ends "c", and start reaches n, so the result is three lines. "\n\n"
        // gives two empty lines, and empty text gives none.
        const auto c = text.at(i);
        if (c != u'\r' && c != u'\n')
            continue;
        lines.append(text.mid(start, i - start));
        if (c == u'\r' && i + 1 < n && text.at(i + 1) == u'\n')
            ++i;
        start = i + 1;
    }
    // Only text after the last line ending is added here, so a final line ending adds no empty
    // line.
    if (start < n)
        lines.append(text.mid(start));
    return lines;
}

} // namespace

QStringList SplitLines(const QString& text) {
    return SplitAtLineEnds<QStringList>(text);
}

QByteArrayList SplitByteLines(const QByteArray& bytes) {
    return SplitAtLineEnds<QByteArrayList>(bytes);
}

FileReadError ReadFileBytes(const QString& path, QByteArray& bytes, qint64 maxBytes,
                            QString* reason) {
    // Cleared first, so every failure returns with empty bytes.
    bytes.clear();
    if (path.isEmpty())
        return FileReadError::CannotOpen;
    QFile file;
#ifdef Q_OS_UNIX
    // Opened without waiting for a FIFO's writer, and checked on the opened
    // file itself, so nothing can be swapped in between the check and the read.
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) {
        if (reason)
            *reason = qt_error_string(errno);
        return FileReadError::CannotOpen;
    }
    struct stat info;
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return FileReadError::NotRegularFile;
    }
    // After this succeeds, QFile owns the descriptor and closes it; on failure it is closed here.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return FileReadError::CannotOpen;
    }
#else
    // The check here is by path before opening; a path that does not exist passes it and then
    // fails at open.
    const QFileInfo info(path);
    if (info.exists() && !info.isFile())
        return FileReadError::NotRegularFile;
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) {
        if (reason)
            *reason = file.errorString();
        return FileReadError::CannotOpen;
    }
#endif
    // Read in pieces up to one byte past the cap: a file that grows while it
    // is read cannot make this run on.
    constexpr qint64 kPiece = 64 * 1024;
    // Example with maxBytes 100: each read asks for at most 101 minus what is held. A 100-byte
    // file ends with an empty read and passes, while a longer one stops at 101 bytes and is
    // refused below.
    while (bytes.size() <= maxBytes) {
        const QByteArray piece = file.read(std::min(kPiece, maxBytes + 1 - bytes.size()));
        if (piece.isEmpty())
            break;
        bytes += piece;
    }
    if (bytes.size() > maxBytes) {
        bytes.clear();
        return FileReadError::TooLarge;
    }
    // A read error after opening is reported as CannotOpen, and `reason` is not set in that case.
    return file.error() == QFileDevice::NoError ? FileReadError::None : FileReadError::CannotOpen;
}

bool ReadTextLines(const QString& path, const QByteArray& fallbackEncoding, QStringList& lines,
                   FileReadError* error) {
    QByteArray bytes;
    const FileReadError problem = ReadFileBytes(path, bytes);
    if (error)
        *error = problem;
    if (problem != FileReadError::None)
        return false;
    // `lines` is replaced only on success; on failure it keeps what it held.
    lines = SplitLines(DecodeText(bytes, fallbackEncoding));
    return true;
}

// Every line, the last included, gets CR LF; an empty list gives an empty array.
QByteArray EncodeLines(const QStringList& lines) {
    QByteArray out;
    for (const QString& line : lines) {
        out += line.toUtf8();
        out += "\r\n";
    }
    return out;
}

} // namespace vdk
