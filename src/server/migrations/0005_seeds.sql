-- The shipped documents a server has seeded, so one an operator deleted on purpose is not made again.
CREATE TABLE seeded_documents (
    project text NOT NULL,
    path text COLLATE "C" NOT NULL,
    seeded_at timestamptz NOT NULL DEFAULT now(),
    PRIMARY KEY (project, path)
);
