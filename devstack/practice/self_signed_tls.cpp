/*
 * Creates a key and a certificate by running the openssl command, then loads both files into a
 * server-side TLS configuration. The call blocks until the command ends.
 */
#include "devstack/practice/self_signed_tls.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QSslCertificate>
#include <QSslKey>

#include <stdexcept>

namespace tirva::devstack {

namespace {

QByteArray readFile(const QString& path) {
  QFile file(path);
  if (!file.open(QIODevice::ReadOnly))
    throw std::runtime_error("cannot read " + path.toStdString());
  return file.readAll();
}

}  // namespace

QSslConfiguration makeSelfSignedTls(const QString& folder) {
  // The file names are fixed, so a second call with the same folder writes to the same two files.
  const QString keyPath = QDir(folder).filePath(QStringLiteral("stand-in-key.pem"));
  const QString certificatePath = QDir(folder).filePath(QStringLiteral("stand-in-cert.pem"));
  QProcess openssl;
  openssl.start(QStringLiteral("openssl"),
                {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                 "/CN=127.0.0.1", "-addext", "subjectAltName=IP:127.0.0.1,DNS:localhost", "-keyout",
                 keyPath, "-out", certificatePath});
  // waitForFinished is also false when the program could not be started, or still runs after 30
  // seconds.
  if (!openssl.waitForFinished(30000) || openssl.exitCode() != 0)
    throw std::runtime_error("openssl could not make a certificate: " +
                             openssl.readAllStandardError().toStdString());
  QSslConfiguration configuration = QSslConfiguration::defaultConfiguration();
  configuration.setLocalCertificate(QSslCertificate(readFile(certificatePath), QSsl::Pem));
  configuration.setPrivateKey(QSslKey(readFile(keyPath), QSsl::Rsa, QSsl::Pem));
  // On the server side this means that clients are not asked for a certificate.
  configuration.setPeerVerifyMode(QSslSocket::VerifyNone);
  return configuration;
}

}  // namespace tirva::devstack
