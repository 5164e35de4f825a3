-- Documents by their path below a project's root ("PlayerId/Ann_1F2E", "a/b/c/d"), fields in the wire's
-- typed form. `parent` is the collection path a document is listed under. `version` comes from one
-- sequence, so a document deleted and made again never shows a version a transaction read before.
CREATE SEQUENCE document_versions;

-- Paths compare byte by byte (COLLATE "C"), whatever the cluster's locale: lists come in id order and a
-- path prefix is a range of the primary key.
CREATE TABLE documents (
    project text NOT NULL,
    path text COLLATE "C" NOT NULL,
    parent text COLLATE "C" NOT NULL,
    id text COLLATE "C" NOT NULL,
    fields jsonb NOT NULL,
    create_us bigint NOT NULL,
    update_us bigint NOT NULL,
    version bigint NOT NULL,
    PRIMARY KEY (project, path)
);
CREATE INDEX documents_listing ON documents (project, parent, id);

-- An open transaction, whose caller opened it, and what it read (version 0: the document was missing),
-- checked at its commit.
CREATE TABLE document_transactions (
    id text PRIMARY KEY,
    project text NOT NULL,
    owner text NOT NULL,
    read_only boolean NOT NULL,
    expires_us bigint NOT NULL
);
CREATE INDEX document_transactions_expiry ON document_transactions (expires_us);

CREATE TABLE transaction_reads (
    transaction_id text NOT NULL REFERENCES document_transactions (id) ON DELETE CASCADE,
    path text NOT NULL,
    version bigint NOT NULL,
    PRIMARY KEY (transaction_id, path)
);
