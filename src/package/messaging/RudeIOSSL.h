/*
 * Gives the program its OpenSSL calls as global function pointers that share one binding for the
 * whole process, with a few helpers built around them. Nothing may be called through a pointer
 * until IsSSLInterfaceReady has returned true; the socket's SetSSLEnabled asks it before it
 * creates a context, and the socket's later TLS calls rest on that check. A failed call is then
 * sorted by the SslError codes and put into words by the two string helpers. SslUnloadLibraries
 * ends the binding, so contexts and connections have to be freed before it, because freeing them
 * goes through the same pointers.
 */
#pragma once
// OpenSSL 3, loaded at run time from libssl.so.3 and libcrypto.so.3 on first use. The OpenSSL
// headers give the types and constants only; every call goes through the pointers bound here.
#define OPENSSL_SUPPRESS_DEPRECATED
#include <openssl/asn1.h>
#include <openssl/bio.h>
#include <openssl/crypto.h>
#include <openssl/err.h>
#include <openssl/evp.h>
#include <openssl/pem.h>
#include <openssl/pkcs12.h>
#include <openssl/rsa.h>
#include <openssl/ssl.h>
#include <openssl/x509.h>
#include <openssl/x509_vfy.h>

#include <QByteArray>
#include <QString>

// X(library, variable, exported name). Library 0 = SSL, 1 = crypto. Every entry is required.
#define ZP_SSL_FUNCTIONS(X)                                                                        \
    X(0, SslCtxSetTimeout, SSL_CTX_set_timeout)                                                    \
    X(0, SslCtxSetVerify, SSL_CTX_set_verify)                                                      \
    X(0, SslGetError, SSL_get_error)                                                               \
    X(0, SslGetVersion, SSL_get_version)                                                           \
    X(0, SslGetVerifyResult, SSL_get_verify_result)                                                \
    X(0, SslInitSsl, OPENSSL_init_ssl)                                                             \
    X(0, SslCtxSetCipherList, SSL_CTX_set_cipher_list)                                             \
    X(0, SslCtxNew, SSL_CTX_new)                                                                   \
    X(0, SslCtxFree, SSL_CTX_free)                                                                 \
    X(0, SslCtxLoadVerifyLocations, SSL_CTX_load_verify_locations)                                 \
    X(0, SslCtxSetDefaultVerifyDir, SSL_CTX_set_default_verify_dir)                                \
    X(0, SslCtxSetDefaultVerifyStore, SSL_CTX_set_default_verify_store)                            \
    X(0, SslCtxGetCertStore, SSL_CTX_get_cert_store)                                               \
    X(0, SslSetFd, SSL_set_fd)                                                                     \
    X(0, SslCtrl, SSL_ctrl)                                                                        \
    X(0, SslMethodV23, TLS_method)                                                                 \
    X(0, SslMethodV23Server, TLS_server_method)                                                    \
    X(0, SslMethodV23Client, TLS_client_method)                                                    \
    X(0, SslMethodTLSV1, TLSv1_client_method)                                                      \
    X(0, SslMethodTLSV11, TLSv1_1_client_method)                                                   \
    X(0, SslMethodTLSV12, TLSv1_2_client_method)                                                   \
    X(0, SslCtxUsePrivateKey, SSL_CTX_use_PrivateKey)                                              \
    X(0, SslCtxUsePrivateKeyFile, SSL_CTX_use_PrivateKey_file)                                     \
    X(0, SslCtxUsePrivateKeyASN1, SSL_CTX_use_PrivateKey_ASN1)                                     \
    X(0, SslCtxUseRSAPrivateKeyFile, SSL_CTX_use_RSAPrivateKey_file)                               \
    X(0, SslCtxUseCertificateChainFile, SSL_CTX_use_certificate_chain_file)                        \
    X(0, SslCtxUseCertificateFile, SSL_CTX_use_certificate_file)                                   \
    X(0, SslCtxUseCertificate, SSL_CTX_use_certificate)                                            \
    X(0, SslCtxUseCertificateASN1, SSL_CTX_use_certificate_ASN1)                                   \
    X(0, SslCtxCheckPrivateKey, SSL_CTX_check_private_key)                                         \
    X(0, SslCtxSetDefaultPasswdCb, SSL_CTX_set_default_passwd_cb)                                  \
    X(0, SslCtxSetDefaultPasswdCbUserdata, SSL_CTX_set_default_passwd_cb_userdata)                 \
    X(0, SslCtxCtrl, SSL_CTX_ctrl)                                                                 \
    X(0, SslCtxSetOptionsFn, SSL_CTX_set_options)                                                  \
    X(0, SslNew, SSL_new)                                                                          \
    X(0, SslFree, SSL_free)                                                                        \
    X(0, SslAccept, SSL_accept)                                                                    \
    X(0, SslConnect, SSL_connect)                                                                  \
    X(0, SslShutdown, SSL_shutdown)                                                                \
    X(0, SslRead, SSL_read)                                                                        \
    X(0, SslPeek, SSL_peek)                                                                        \
    X(0, SslPending, SSL_pending)                                                                  \
    X(0, SslHasPending, SSL_has_pending)                                                           \
    X(0, SslSetDefaultReadBufferLen, SSL_set_default_read_buffer_len)                              \
    X(0, SslWrite, SSL_write)                                                                      \
    X(0, SslGetWbio, SSL_get_wbio)                                                                 \
    X(0, SslSet0Wbio, SSL_set0_wbio)                                                               \
    X(0, SslGetPeerCertificate, SSL_get1_peer_certificate)                                         \
    X(0, SslGetCurrentCipher, SSL_get_current_cipher)                                              \
    X(0, SslCipherGetBits, SSL_CIPHER_get_bits)                                                    \
    X(0, SslCipherGetName, SSL_CIPHER_get_name)                                                    \
    X(0, SslCipherGetId, SSL_CIPHER_get_id)                                                        \
    X(0, SslGet0Param, SSL_get0_param)                                                             \
    X(1, SSLeayVersion, OpenSSL_version)                                                           \
    X(1, X509New, X509_new)                                                                        \
    X(1, X509Free, X509_free)                                                                      \
    X(1, X509NameOneline, X509_NAME_oneline)                                                       \
    X(1, X509NameHash, X509_NAME_hash_ex)                                                          \
    X(1, X509GetSubjectName, X509_get_subject_name)                                                \
    X(1, X509GetIssuerName, X509_get_issuer_name)                                                  \
    X(1, X509SetVersion, X509_set_version)                                                         \
    X(1, X509SetPubkey, X509_set_pubkey)                                                           \
    X(1, X509SetIssuerName, X509_set_issuer_name)                                                  \
    X(1, X509GmtimeAdj, X509_gmtime_adj)                                                           \
    X(1, X509GetSerialNumber, X509_get_serialNumber)                                               \
    X(1, X509SetNotBefore, X509_set1_notBefore)                                                    \
    X(1, X509SetNotAfter, X509_set1_notAfter)                                                      \
    X(1, X509Get0NotBefore, X509_get0_notBefore)                                                   \
    X(1, X509Get0NotAfter, X509_get0_notAfter)                                                     \
    X(1, X509NameAddEntryByTxt, X509_NAME_add_entry_by_txt)                                        \
    X(1, X509Sign, X509_sign)                                                                      \
    X(1, X509Print, X509_print)                                                                    \
    X(1, X509Digest, X509_digest)                                                                  \
    X(1, X509StoreNew, X509_STORE_new)                                                             \
    X(1, X509StoreFree, X509_STORE_free)                                                           \
    X(1, X509StoreSetDefaultPaths, X509_STORE_set_default_paths)                                   \
    X(1, X509StoreGet0Objects, X509_STORE_get0_objects)                                            \
    X(1, X509StoreAddCert, X509_STORE_add_cert)                                                    \
    X(1, X509StoreAddCrl, X509_STORE_add_crl)                                                      \
    X(1, X509ObjectGetType, X509_OBJECT_get_type)                                                  \
    X(1, X509ObjectGet0X509, X509_OBJECT_get0_X509)                                                \
    X(1, X509ObjectGet0X509Crl, X509_OBJECT_get0_X509_CRL)                                         \
    X(1, OpensslSkNum, OPENSSL_sk_num)                                                             \
    X(1, OpensslSkValue, OPENSSL_sk_value)                                                         \
    X(1, X509StoreCtxInit, X509_STORE_CTX_init)                                                    \
    X(1, X509StoreCtxNew, X509_STORE_CTX_new)                                                      \
    X(1, X509StoreCtxFree, X509_STORE_CTX_free)                                                    \
    X(1, X509VerifyCertErrorString, X509_verify_cert_error_string)                                 \
    X(1, X509VerifyParamSet1Host, X509_VERIFY_PARAM_set1_host)                                     \
    X(1, X509VerifyParamSet1IpAsc, X509_VERIFY_PARAM_set1_ip_asc)                                  \
    X(1, i2dX509bio, i2d_X509_bio)                                                                 \
    X(1, d2iX509bio, d2i_X509_bio)                                                                 \
    X(1, i2dPrivateKeyBio, i2d_PrivateKey_bio)                                                     \
    X(1, d2iPKCS12bio, d2i_PKCS12_bio)                                                             \
    X(1, ErrErrorString, ERR_error_string)                                                         \
    X(1, ErrErrorStringN, ERR_error_string_n)                                                      \
    X(1, ErrGetError, ERR_get_error)                                                               \
    X(1, ErrClearError, ERR_clear_error)                                                           \
    X(1, ErrRemoveState, ERR_remove_thread_state)                                                  \
    X(1, BioNew, BIO_new)                                                                          \
    X(1, BioRead, BIO_read)                                                                        \
    X(1, BioWrite, BIO_write)                                                                      \
    X(1, BioCtrl, BIO_ctrl)                                                                        \
    X(1, BioCtrlPending, BIO_ctrl_pending)                                                         \
    X(1, PemReadBioX509Aux, PEM_read_bio_X509_AUX)                                                 \
    X(1, BioFree, BIO_free)                                                                        \
    X(1, BioFBuffer, BIO_f_buffer)                                                                 \
    X(1, BioPush, BIO_push)                                                                        \
    X(1, BioPop, BIO_pop)                                                                          \
    X(1, BioUpRef, BIO_up_ref)                                                                     \
    X(1, BioTestFlags, BIO_test_flags)                                                             \
    X(1, BioFreeAll, BIO_free_all)                                                                 \
    X(1, BioSFile, BIO_s_file)                                                                     \
    X(1, BioSMem, BIO_s_mem)                                                                       \
    X(1, RsaGenerateKey, RSA_generate_key)                                                         \
    X(1, EvpPkeyNew, EVP_PKEY_new)                                                                 \
    X(1, EvpPkeyFree, EVP_PKEY_free)                                                               \
    X(1, EvpGetDigestByName, EVP_get_digestbyname)                                                 \
    X(1, EvpPkeyAssign, EVP_PKEY_assign)                                                           \
    X(1, Asn1UtctimeNew, ASN1_UTCTIME_new)                                                         \
    X(1, Asn1UtctimeFree, ASN1_UTCTIME_free)                                                       \
    X(1, Asn1TimeToTm, ASN1_TIME_to_tm)                                                            \
    X(1, Asn1IntegerSet, ASN1_INTEGER_set)                                                         \
    X(1, Asn1IntegerGet, ASN1_INTEGER_get)                                                         \
    X(1, Pkcs12Parse, PKCS12_parse)                                                                \
    X(1, Pkcs12Free, PKCS12_free)

// Takes the pointer's type from the prototype in the OpenSSL headers: X(0, SslRead, SSL_read)
// becomes extern int (*SslRead)(SSL *, void *, int). The operand of decltype is not evaluated, so
// naming SSL_read here creates no link-time need for the library. Name must be a real function and
// not a header macro, since a macro has no address to take a type from; an operation that the
// headers offer only as a macro goes through its control call, as SetSSLEnabled does with
// SslCtxCtrl for the lowest protocol version. Lib plays no part in the declaration.
#define ZP_SSL_DECLARE(Lib, Var, Name) extern decltype(&::Name) Var;
// These are declarations only, so each pointer needs exactly one definition of the same type in a
// source file, best made from the same list so that the two cannot drift apart. The helper macro
// is dropped straight afterwards, while ZP_SSL_FUNCTIONS stays defined for other expansions. A new
// entry needs the right library number and a name that the loaded library exports: as every entry
// is required, one name that cannot be found costs the whole interface and not just that call.
ZP_SSL_FUNCTIONS(ZP_SSL_DECLARE)
#undef ZP_SSL_DECLARE

// Library error codes of SSL_get_error, as the socket layer reports them.
constexpr int SslErrorNone = 0;
// A failure inside TLS itself, with the reason in the error queue. SslCall clears that queue
// before each operation, because an old entry left there could make SSL_get_error report this code
// for a later, unrelated result. SSLDoConnect also sets the code by itself when the peer's
// certificate differs from the one trusted file; the reason is then in FSSLCertError and not in
// the queue. CheckSocketSSLError sets FErrorSign on it, which makes SocketDone leave out the close
// notice.
constexpr int SslErrorSsl = 1;
// Not a failure: the operation needs more bytes from the peer before it can go on, and a write or
// a handshake can ask for this as well as a read. SslCall waits for POLLIN and runs the same
// operation again. Its deadline is fixed once before the loop, so with an FTimeout of 5000 a first
// wait of 3000 ms leaves 2000 ms for those that follow. With Wait false, as in CheckData and
// WaitEvent, the code goes back to the caller at once.
constexpr int SslErrorWantRead = 2;
// The one code for which WaitDescriptor polls for POLLOUT; any other polls for POLLIN. OpenSSL
// expects an interrupted SSL_write to be repeated with the same buffer and length. SslSend keeps
// to this because it moves its position only after a positive result, so the operation that
// SslCall repeats still has the same arguments. EndBufferedWrites passes this code directly when a
// flush has to be tried again.
constexpr int SslErrorWantWrite = 3;
// The reason is in errno, so errno must be read before any other call can change it. SslCall
// stores it right after the operation and puts it back once the lock and the SIGPIPE guard are
// gone. SslCall also makes this code itself: with ENOTCONN when there is no TLS object, and with
// ETIMEDOUT when the deadline has passed. SSLDoAccept takes errno 0 as a peer that closed during
// the handshake.
constexpr int SslErrorSyscall = 5;
// The peer has sent its close notice, an orderly end that CheckSocketSSLError lets pass without an
// exception. Callers therefore have to compare the byte count: SslRecv returns what it had so far,
// and if ReadFrame gets 2 of the 4 length bytes it breaks the connection. SslSend throws by itself
// when less than the whole size went out.
constexpr int SslErrorZeroReturn = 6;

// Versions of the loaded libraries (empty before loading).
extern QString SSL_LibA_Version;
// Cleared again by SslUnloadLibraries, so code that wants to report the version after a release
// has to copy the string first. Whether the pointers can be used is a question for
// IsSSLInterfaceReady, not for this text.
extern QString SSL_LibB_Version;

// Loads and binds the libraries when not yet ready; every call retries until it succeeds.
bool IsSSLInterfaceReady();
// A folder looked at first: when it holds both libraries they are loaded from there.
void SslSetDllPath(const QString &Folder);
// The file names tried (sonames by default); tests point them at a library that is not there.
// Releases a binding already made, so that the next IsSSLInterfaceReady loads again.
void SslSetLibraryNames(const QString &SslLibrary, const QString &CryptoLibrary);
// Releases the libraries and clears the versions and the folder.
void SslUnloadLibraries();

// Named apart from the bound pointer SslCtxSetOptionsFn, as a function and a variable cannot share
// one name in the same scope. Options is a set of SSL_OP_ bits joined with OR; SetSSLEnabled
// passes five of them in one call. It does so before SslNew, because a connection copies its
// options from the context when it is created and does not see later changes to the context.
long SslCtxSetOptions(SSL_CTX *Ctx, long Options);
// Gives a client context the system's trusted authorities, as SSL_CTX_set_default_verify_paths
// does: the bundle file (SSL_CERT_FILE or the distribution's) is read once per loading of the
// libraries and its certificates shared by reference, the certificate folder is looked up as needed.
void SslCtxUseDefaultTrust(SSL_CTX *Ctx);
// Takes the code that SslCall hands back, from 0 to 6 in the constants above, and not a packed
// number from ERR_get_error. It words the kind of failure only; callers add the details from
// SslERRQueueStrPas, so a failed read gives "SSLRead (", this text, "; ", the queue's text and
// ")". The queue belongs to the thread and is emptied by reading, so it has to be read once, on
// the thread of the failed call and before ErrClearError. SSLDoAccept and RaiseSSL both read it
// before they clear or free anything.
QString SslErrorToString(int Code);
// Empties the library's error queue: each error's text, joined with ";".
QString SslERRQueueStrPas();

// 0 valid, 1 not yet valid, 2 expired, -1 libraries not ready or file unreadable. Days left is
// the number of whole days between now and the end of validity, never negative.
int X509Verify(const QString &CertificateFile, QByteArray &Subject, QByteArray &Issuer, int &DaysLeft);
