// The installer program's packaging at run time: the payload (a binary Qt resource carried in
// the executable) is unpacked into a private, uniquely named folder below the temporary
// folder, which is removed again when the installer ends. Every payload file keeps its path
// below "main/"; all of them are made executable, since the program folder holds the
// launcher and the libraries it loads.
#pragma once

#include <QString>
#include <QTemporaryDir>
#include <cstddef>
#include <memory>

namespace varnel {

class PayloadExtraction {
  public:
    // Registers the resource data (which must stay alive) and unpacks it. `ok()` is false
    // when no folder could be made or a file could not be written; the folder is then
    // removed at once, so that nothing of a failed unpack stays in the temporary folder.
    PayloadExtraction(const unsigned char* rcc_data, std::size_t size);
    ~PayloadExtraction();
    PayloadExtraction(const PayloadExtraction&) = delete;
    PayloadExtraction& operator=(const PayloadExtraction&) = delete;

    bool ok() const { return ok_; }
    // Why unpacking failed (the system's description, e.g. that the device is full); empty
    // when it did not.
    QString error() const { return error_; }
    // The extraction folder (empty when it could not be made).
    QString path() const;
    // Removes the folder now (also done by the destructor).
    void remove();

  private:
    const unsigned char* data_;
    bool registered_ = false;
    bool ok_ = false;
    QString error_;
    std::unique_ptr<QTemporaryDir> dir_;
};

}  // namespace varnel
