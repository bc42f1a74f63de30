/*
 * Compares the exact bytes that encodeMultipartForm builds for a file part and a text part, using
 * the boundary announced in the content type.
 */
#include "app/platform/http/multipart_form.h"

#include <gtest/gtest.h>

namespace tirva {
namespace {

TEST(MultipartForm, WritesFileAndTextPartsUnderItsBoundary) {
  // The picture holds line breaks and a dashed line of its own, which must reach the body
  // unchanged and not end the part early.
  const QByteArray picture("\x89PNG\r\n--binary\r\n", 16);
  const MultipartBody form = encodeMultipartForm(
      {{"file", picture, QByteArray("screenshot.bmp"), QByteArray("application/octet-stream")},
       {"patient_id", "4711", std::nullopt, std::nullopt}});
  const QByteArray prefix = "multipart/form-data; boundary=";
  ASSERT_TRUE(form.contentType.startsWith(prefix));
  // The boundary cannot be known beforehand, so it is taken from the content type, and the
  // expected body is built around it.
  const QByteArray boundary = form.contentType.mid(prefix.size());
  EXPECT_GE(boundary.size(), 32);
  EXPECT_FALSE(picture.contains(boundary));
  EXPECT_EQ(form.body, "--" + boundary +
                           "\r\n"
                           "Content-Disposition: form-data; name=\"file\"; "
                           "filename=\"screenshot.bmp\"\r\n"
                           "Content-Type: application/octet-stream\r\n\r\n" +
                           picture + "\r\n--" + boundary +
                           "\r\n"
                           "Content-Disposition: form-data; name=\"patient_id\"\r\n\r\n"
                           "4711\r\n--" +
                           boundary + "--\r\n");
  // Every form gets its own boundary.
  EXPECT_NE(encodeMultipartForm({}).contentType, form.contentType);
}

}  // namespace
}  // namespace tirva
