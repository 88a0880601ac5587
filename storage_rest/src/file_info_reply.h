// Reply record of the storage server: texts, empty until read.
#pragma once

#include <string>

#include "ReplyField.h"

// Holds the file information as texts and ties each member to its JSON key. Fields returns
// pointers into this object, so the list must not outlive the record. The export that fills
// STORAGE_FILE_INFO walks that list beside the width table kFileInfoWidths, so an entry added,
// removed or moved here needs the same change in the table and in the public struct.
struct file_info_reply {
  std::string ret;
  std::string msg;
  std::string id;
  std::string docId;
  std::string docRevision;
  std::string dirId;
  std::string docName;
  std::string docTitle;
  std::string docKeywords;
  std::string docSummary;
  std::string docAuthor;
  std::string docType;
  std::string docExtension;
  std::string docSize;
  std::string docUploader;
  std::string docMd5;
  std::string docStatus;
  std::string docRemark;
  std::string createTime;
  std::string modifyTime;
  std::string dirName;
  std::string uploaderName;
  std::string hasMateData;

  // The reply's keys in the order they are read.
  ReplyFields Fields() {
    // Reading stops at the first missing key, so with ret and msg in front, a reply without "doc"
    // still delivers both.
    return {
        {"ret", &ret, false},
        {"msg", &msg, true},
        {"doc.id", &id, false},
        {"doc.docId", &docId, false},
        {"doc.docRevision", &docRevision, false},
        {"doc.dirId", &dirId, false},
        {"doc.docName", &docName, true},
        {"doc.docTitle", &docTitle, true},
        {"doc.docKeywords", &docKeywords, false},
        {"doc.docSummary", &docSummary, false},
        {"doc.docAuthor", &docAuthor, false},
        {"doc.docType", &docType, false},
        {"doc.docExtension", &docExtension, false},
        {"doc.docSize", &docSize, false},
        {"doc.docUploader", &docUploader, false},
        {"doc.docMd5", &docMd5, false},
        {"doc.docStatus", &docStatus, false},
        {"doc.docRemark", &docRemark, false},
        {"doc.createTime", &createTime, false},
        {"doc.modifyTime", &modifyTime, false},
        {"doc.dirName", &dirName, true},
        {"doc.uploaderName", &uploaderName, true},
        {"doc.hasMateData", &hasMateData, false},
    };
  }
};
