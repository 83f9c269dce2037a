// The installer program's packaging at run time: the carried payload, once checked
// (carried_payload.h), is unpacked into a private, uniquely named folder below the temporary
// folder, held for the run's life and removed again when the installer ends (unpack_folder.h:
// a later run removes the folder of a run that was killed). Every file keeps its recorded path
// below the payload folder (FOLDER_NAME); all of them are made executable, since the program
// folder holds the launcher and the libraries it loads. Each file is read back once written
// and must have its recorded digest.
#pragma once

#include <QString>
#include <functional>
#include <memory>

#include "installer/ui/carried_payload.h"
#include "installer/ui/unpack_folder.h"

namespace varnel {

// The folder below which the installer unpacks: TMPDIR as it is named (a folder that does not
// exist is reported, never replaced by the root folder), else /tmp.
QString temporary_folder();

class PayloadExtraction {
  public:
    enum class Failure {
        none,
        temporary_folder,  // no folder could be made or a file not be written: see error()
        damaged,           // a file written does not read back with its recorded digest
    };

    // `on_folder_made` learns the folder's path once it exists, before anything is written
    // into it (so that an installer told to end meanwhile removes it).
    PayloadExtraction(const CarriedPayload& payload, const QString& folder_name,
                      const std::function<void(const QString&)>& on_folder_made = {});
    ~PayloadExtraction();
    PayloadExtraction(const PayloadExtraction&) = delete;
    PayloadExtraction& operator=(const PayloadExtraction&) = delete;

    // When unpacking failed, the folder has been removed again: nothing of it stays.
    bool ok() const { return failure_ == Failure::none; }
    Failure failure() const { return failure_; }
    // Why the temporary folder failed (the system's description, e.g. that the device is
    // full); empty otherwise.
    QString error() const { return error_; }
    // The folder below which the extraction folder was made, or was to be made.
    QString temporary_folder() const { return temporary_folder_; }
    // The extraction folder (empty when it could not be made).
    QString path() const;
    // Removes the folder now (also done by the destructor).
    void remove();

  private:
    void unpack(const CarriedPayload& payload, const QString& folder_name,
                const std::function<void(const QString&)>& on_folder_made);

    Failure failure_ = Failure::none;
    QString error_;
    QString temporary_folder_;
    std::unique_ptr<UnpackFolder> dir_;
};

}  // namespace varnel
