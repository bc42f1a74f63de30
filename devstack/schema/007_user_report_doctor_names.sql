-- The doctor names a user signed report e-mails with, offered again in the report e-mail
-- dialog. One row per user and name: the database derives the name key (case and surrounding
-- blanks do not make a new name), and the client upserts on (user_id, name_key) with merged
-- duplicates, so a name used again only gets a new last_used_at. The client never sends the key.
create table public.user_report_doctor_names (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  name text not null check (btrim(name) <> ''),
  name_key text generated always as (lower(btrim(name))) stored,
  last_used_at timestamptz not null default now(),
  unique (user_id, name_key)
);

create index user_report_doctor_names_recent_idx
  on public.user_report_doctor_names (user_id, last_used_at desc);

grant select, insert, update, delete on public.user_report_doctor_names to authenticated;

-- The user-data pattern of 001_users.sql: own rows only, and nothing below aal2.
alter table public.user_report_doctor_names enable row level security;

create policy user_report_doctor_names_select_own on public.user_report_doctor_names
  for select to authenticated
  using (user_id = auth.uid());

create policy user_report_doctor_names_insert_own on public.user_report_doctor_names
  for insert to authenticated
  with check (user_id = auth.uid());

create policy user_report_doctor_names_update_own on public.user_report_doctor_names
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy user_report_doctor_names_delete_own on public.user_report_doctor_names
  for delete to authenticated
  using (user_id = auth.uid());

create policy user_report_doctor_names_require_aal2 on public.user_report_doctor_names
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');
