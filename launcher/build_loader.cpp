#include "launcher/build_loader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLibrary>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <utility>

#ifdef Q_OS_UNIX
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>

#include "installer/sysops/posix/unique_fd.h"
#endif

#if defined(Q_OS_UNIX) && !defined(Q_OS_DARWIN)
#include <elf.h>
#include <link.h>
#define QOR_ELF_SYSTEM 1
#endif

std::string module_name_for(const std::string& lang) {
    return lang == "en" ? "lindrel" : "analyzer";
}

QString build_file_path(const QString& folder, const std::string& module_name) {
#ifdef Q_OS_WIN
    const QString file = QString::fromStdString(module_name) + QStringLiteral(".dll");
#else
    const QString file =
        QStringLiteral("lib") + QString::fromStdString(module_name) + QStringLiteral(".so");
#endif
    return QDir(folder).filePath(file);
}

namespace {

#ifdef QOR_ELF_SYSTEM

// The architecture this program was built for, as an ELF file names it; 0 where unknown (the
// loader's own check then decides).
constexpr int machine_of_this_program() {
#if defined(__x86_64__)
    return EM_X86_64;
#elif defined(__aarch64__)
    return EM_AARCH64;
#elif defined(__i386__)
    return EM_386;
#elif defined(__arm__)
    return EM_ARM;
#elif defined(__riscv)
    return EM_RISCV;
#elif defined(__powerpc64__)
    return EM_PPC64;
#elif defined(__s390x__)
    return EM_S390;
#else
    return 0;
#endif
}

// Whether [offset, offset + length) lies inside a file of `size` bytes, without overflow.
bool inside(std::uint64_t offset, std::uint64_t length, std::uint64_t size) {
    return offset <= size && length <= size - offset;
}

bool is_complete_elf_library(QIODevice& file) {
    const std::uint64_t size = static_cast<std::uint64_t>(file.size());
    ElfW(Ehdr) header;
    if (file.read(reinterpret_cast<char*>(&header), sizeof header) != qint64(sizeof header)) {
        return false;
    }
    constexpr unsigned char kClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
    constexpr unsigned char kByteOrder =
        Q_BYTE_ORDER == Q_LITTLE_ENDIAN ? ELFDATA2LSB : ELFDATA2MSB;
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != kClass ||
        header.e_ident[EI_DATA] != kByteOrder || header.e_ident[EI_VERSION] != EV_CURRENT ||
        header.e_type != ET_DYN || header.e_version != EV_CURRENT) {
        return false;
    }
    if (machine_of_this_program() != 0 && header.e_machine != machine_of_this_program()) {
        return false;
    }
    // A shared library has at least one loadable segment; PN_XNUM (a count kept elsewhere) is
    // never seen in one.
    if (header.e_phentsize != sizeof(ElfW(Phdr)) || header.e_phnum == 0 ||
        header.e_phnum == PN_XNUM) {
        return false;
    }
    // The section header table stands at the very end of a linked library: a copy cut short
    // anywhere loses it. A library stripped of it (no table at all) is still whole.
    if (header.e_shoff != 0 &&
        (header.e_shentsize != sizeof(ElfW(Shdr)) ||
         !inside(header.e_shoff, std::uint64_t(header.e_shnum) * sizeof(ElfW(Shdr)), size))) {
        return false;
    }
    const std::uint64_t table_size = std::uint64_t(header.e_phnum) * sizeof(ElfW(Phdr));
    if (!inside(header.e_phoff, table_size, size) || !file.seek(qint64(header.e_phoff))) {
        return false;
    }
    bool loadable = false;
    for (unsigned i = 0; i < header.e_phnum; ++i) {
        ElfW(Phdr) segment;
        if (file.read(reinterpret_cast<char*>(&segment), sizeof segment) !=
            qint64(sizeof segment)) {
            return false;
        }
        // Every segment's bytes in the file, not only the loadable ones: the dynamic section
        // and the others are read from the mapped file too.
        if (!inside(segment.p_offset, segment.p_filesz, size)) return false;
        if (segment.p_type == PT_LOAD) {
            if (segment.p_filesz > segment.p_memsz) return false;
            loadable = true;
        }
    }
    return loadable;
}

#endif

bool is_complete_library(QIODevice& file) {
#ifdef QOR_ELF_SYSTEM
    return is_complete_elf_library(file);
#else
    Q_UNUSED(file);
    return true;
#endif
}

const qor::ShippedFile* recorded(const std::vector<qor::ShippedFile>& expected,
                                 const QString& path) {
    const std::string name = QFileInfo(path).fileName().toStdString();
    for (const qor::ShippedFile& file : expected)
        if (file.path == name) return &file;
    return nullptr;
}

struct LoadAttempt {
    KivoAnalyzerFactory factory = nullptr;
    std::string failure;  // why there is no factory
};

// Loads the library at `path` and resolves its factory, once its file has passed both checks.
// The library stays loaded for the rest of the process. Its symbols stay private to it (no
// global export), so both builds can live side by side.
LoadAttempt load_factory(const QString& path, const std::vector<qor::ShippedFile>& expected) {
    const qor::ShippedFile* record = recorded(expected, path);
    if (record == nullptr) return {nullptr, "not a file the program was built with"};
    // Opened once: what is checked is what is loaded, whatever is put at its name meanwhile.
    // The file is judged by its type and size before a byte of it is read, so a pipe, a
    // device or a huge file is refused at once rather than waited on or read into memory.
    QFile file;
#ifdef Q_OS_UNIX
    // No link is followed and the open never waits (a FIFO would block it until a writer came).
    varnel::posix::UniqueFd fd(::open(QFile::encodeName(path).constData(),
                                      O_RDONLY | O_NONBLOCK | O_NOFOLLOW | O_CLOEXEC));
    if (!fd.valid()) return {nullptr, std::strerror(errno)};
    struct stat status {};
    if (::fstat(fd.get(), &status) != 0 || !S_ISREG(status.st_mode))
        return {nullptr, "not a regular file"};
    if (std::uint64_t(status.st_size) != record->size)
        return {nullptr, "its size differs from the build's (damaged or replaced)"};
    if (!file.open(fd.get(), QIODevice::ReadOnly, QFileDevice::AutoCloseHandle))
        return {nullptr, file.errorString().toStdString()};
    fd.release();  // the file closes it now
#else
    file.setFileName(path);
    if (!file.open(QIODevice::ReadOnly)) return {nullptr, file.errorString().toStdString()};
    if (std::uint64_t(file.size()) != record->size)
        return {nullptr, "its size differs from the build's (damaged or replaced)"};
#endif
    // At most the recorded size is read: a file that grew meanwhile differs in its digest.
    QByteArray bytes = file.read(qint64(record->size));
    if (file.error() != QFileDevice::NoError) return {nullptr, file.errorString().toStdString()};
    // A damaged file is a load failure here, never a crash inside the system loader. The
    // completeness check first: for a cut file it gives the clearer reason.
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    if (!is_complete_library(buffer)) {
        return {nullptr, "incomplete, or no shared library for this machine"};
    }
    if (std::uint64_t(bytes.size()) != record->size ||
        qor::digest_of(bytes.constData(), std::size_t(bytes.size())) != record->digest) {
        return {nullptr, "its content differs from the build's (damaged or replaced)"};
    }
#ifdef Q_OS_LINUX
    // The loader is given the checked file itself, by a descriptor of its own that stays
    // open while the build is loaded, that is for good: its /proc/self/fd name, under which
    // the loader knows the build, then never names another file.
    varnel::posix::UniqueFd kept(::fcntl(file.handle(), F_DUPFD_CLOEXEC, 0));
    if (!kept.valid()) return {nullptr, std::strerror(errno)};
    const QString checked_file = QStringLiteral("/proc/self/fd/%1").arg(kept.get());
#else
    const QString checked_file = path;
#endif
    QLibrary library(checked_file);
    library.setLoadHints(QLibrary::PreventUnloadHint);
    // A failed load leaves nothing known by the descriptor's name, which then closes.
    if (!library.load()) return {nullptr, library.errorString().toStdString()};
#ifdef Q_OS_LINUX
    kept.release();  // open for good: the loaded build is known by its name
#endif
    auto factory = reinterpret_cast<KivoAnalyzerFactory>(library.resolve(kAnalyzerFactorySymbol));
    if (factory == nullptr) return {nullptr, library.errorString().toStdString()};
    return {factory, {}};
}

}  // namespace

bool is_complete_shared_library(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) && is_complete_library(file);
}

BuildLoader::BuildLoader(QString program_folder, std::vector<qor::ShippedFile> expected)
    : program_folder_(std::move(program_folder)), expected_(std::move(expected)) {}

KivoAnalyzerFactory BuildLoader::get_analyzer_class(const std::string& lang) {
    const std::string module_name = module_name_for(lang);
    if (auto found = loaded_.find(module_name); found != loaded_.end()) return found->second;

    const QString path = build_file_path(program_folder_, module_name);
    const LoadAttempt attempt = load_factory(path, expected_);
    const KivoAnalyzerFactory factory = attempt.factory;
    if (factory == nullptr) {
        // The box names the module only; the reason goes to whoever watches the console.
        std::fprintf(stderr, "%s: %s\n", QDir::toNativeSeparators(path).toLocal8Bit().constData(),
                     attempt.failure.c_str());
        throw LoadError("Не удалось загрузить модуль " + module_name);
    }
    loaded_.emplace(module_name, factory);
    return factory;
}

bool BuildLoader::is_loaded(const std::string& module_name) const {
    return loaded_.count(module_name) != 0;
}

QString program_folder() { return QCoreApplication::applicationDirPath(); }
