-- A practice's patients: one row per patient, owned through user_id. The identifier (name,
-- birth date, number) is stored only as ciphertext in patientnumber; the documentation columns
-- are the consultation form's. The id is an integer that the application carries as text.
create table public.patients (
  id bigint generated always as identity primary key,
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  patientnumber text,
  transcript text default '',
  history text default '',
  findings text default '',
  procedures text default '',
  recommendation text default '',
  diagnosis text default '',
  rezept text default '',
  icd text default '',
  ebmleistung text default '',
  privatleistung text default '',
  therapy text default '',
  ultrasound text default '',
  op_indikation text default '',
  roentgen text default '',
  allergies text default '',
  vorderabschnitt text default '',
  augenhintergrund text default '',
  custom_fields jsonb default '{}'::jsonb,
  age integer,
  patient_gender text,
  word_template_id text,
  dauer integer default 0,            -- recording time so far, whole seconds
  expiration_datetime timestamptz,
  last_sent_at timestamptz,
  created_at timestamptz not null default now(),
  -- The form writes local time without a zone designator; a zone given is ignored.
  updated_at timestamp without time zone default now()
);

-- The patient list reads a user's rows newest first.
create index patients_user_created on public.patients (user_id, created_at desc);

grant select, insert, update, delete on public.patients to authenticated;

-- The pattern of 001_users.sql: own rows only, no write hands a row to another user, aal2 for
-- everything.
alter table public.patients enable row level security;

create policy patients_select_own on public.patients
  for select to authenticated
  using (user_id = auth.uid());

create policy patients_insert_own on public.patients
  for insert to authenticated
  with check (user_id = auth.uid());

create policy patients_update_own on public.patients
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy patients_delete_own on public.patients
  for delete to authenticated
  using (user_id = auth.uid());

create policy patients_require_aal2 on public.patients
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
