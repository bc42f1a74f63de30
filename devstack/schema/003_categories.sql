-- Documentation categories: a user's own list, and the default lists per medical specialty.
-- The application only reads both; they are maintained outside it.

create table public.user_report_categories (
  id uuid primary key default gen_random_uuid(),
  user_id uuid not null default auth.uid() references auth.users (id) on delete cascade,
  category_key text not null,
  display_name text not null,
  enabled boolean default true,
  display_order integer,
  is_json boolean default false,
  system_prompt text,
  user_prompt text,
  include_criteria text,
  exclude_criteria text,
  model text,
  created_at timestamptz not null default now(),
  updated_at timestamptz not null default now(),
  unique (user_id, category_key)
);

grant select, insert, update, delete on public.user_report_categories to authenticated;

-- The user-data pattern of 001_users.sql: own rows only, and nothing below aal2.
alter table public.user_report_categories enable row level security;

create policy user_report_categories_select_own on public.user_report_categories
  for select to authenticated
  using (user_id = auth.uid());

create policy user_report_categories_insert_own on public.user_report_categories
  for insert to authenticated
  with check (user_id = auth.uid());

create policy user_report_categories_update_own on public.user_report_categories
  for update to authenticated
  using (user_id = auth.uid())
  with check (user_id = auth.uid());

create policy user_report_categories_delete_own on public.user_report_categories
  for delete to authenticated
  using (user_id = auth.uid());

create policy user_report_categories_require_aal2 on public.user_report_categories
  as restrictive
  for all to authenticated
  using ((auth.jwt() ->> 'aal') = 'aal2')
  with check ((auth.jwt() ->> 'aal') = 'aal2');

-- The default categories of each specialty: shared, readable by every signed-in user, and
-- written only by the project's maintainers (service role), never by a user.
create table public.report_category_templates (
  id uuid primary key default gen_random_uuid(),
  specialty text not null,
  category_key text not null,
  display_name text not null,
  display_order integer,
  is_json boolean default false,
  system_prompt text,
  user_prompt text,
  include_criteria text,
  exclude_criteria text,
  model text,
  unique (specialty, category_key)
);

grant select on public.report_category_templates to authenticated;

alter table public.report_category_templates enable row level security;

create policy report_category_templates_select_signed_in on public.report_category_templates
  for select to authenticated
  using (true);

-- The default specialty's list, so that a user without a list of their own always gets one.
insert into public.report_category_templates
  (specialty, category_key, display_name, display_order, is_json)
values
  ('hno_praxis', 'history', 'Anamnese', 1, false),
  ('hno_praxis', 'findings', 'Befund', 2, false),
  ('hno_praxis', 'diagnosis', 'Diagnose', 3, false),
  ('hno_praxis', 'icd', 'ICD-10', 4, true),
  ('hno_praxis', 'therapy', 'Therapie', 5, false),
  ('hno_praxis', 'recommendation', 'Empfehlung', 6, false),
  ('hno_praxis', 'ebmleistung', 'EBM-Leistungen', 7, true),
  ('hno_praxis', 'privatleistung', 'GOÄ-Leistungen', 8, true);
